# Helpers shared by every library folder.
#
# velmo_library(<target> [QT_WIDGETS] [SOURCES <files...>] [EXCLUDE <files...>]
#               DEPENDS <targets...>)
#   A static library from every .cpp/.h in the calling folder (not recursing into
#   sub-folders, which are libraries or tests of their own), or from SOURCES when
#   given; EXCLUDE leaves files of the folder to another target. Engine libraries link
#   Qt Core/Gui only; UI libraries pass QT_WIDGETS.
# velmo_tests(<target> DEPENDS <targets...>)
#   One GoogleTest executable from the folder's tests/*.cpp (or DIR's), registered
#   with CTest.

set(VELMO_WARNINGS -Wall -Wextra -Wshadow -Wno-shadow-field-in-constructor)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VELMO_WARNINGS -Wall -Wextra -Wshadow=local)
endif()

function(velmo_library target)
  cmake_parse_arguments(ARG "QT_WIDGETS" "" "DEPENDS;SOURCES;EXCLUDE" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE _sources)
  else()
    file(GLOB _sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  foreach(_excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM _sources ${CMAKE_CURRENT_SOURCE_DIR}/${_excluded})
  endforeach()
  if(NOT _sources)
    # A folder whose first sources have not arrived yet.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE Qt6::Core Qt6::Gui ${ARG_DEPENDS})
    return()
  endif()
  add_library(${target} STATIC ${_sources})
  set_target_properties(${target} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE ${VELMO_WARNINGS})
  # Includes are written from the project root: #include "model/Project.h".
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui ${ARG_DEPENDS})
  if(ARG_QT_WIDGETS)
    target_link_libraries(${target} PUBLIC Qt6::Widgets)
  endif()
endfunction()

function(velmo_tests target)
  if(NOT VELMO_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "DIR" "DEPENDS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${ARG_DIR}/tests/*.cpp ${ARG_DIR}/tests/*.h)
  if(NOT _tests)
    return()
  endif()
  add_executable(${target} ${_tests})
  target_compile_options(${target} PRIVATE ${VELMO_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    VELMO_TEST_DATA_DIR="${ARG_DIR}/tests/data")
  include(GoogleTest)
  gtest_discover_tests(${target} NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

function(velmo_benchmark target)
  if(NOT VELMO_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${VELMO_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} benchmark::benchmark)
endfunction()
