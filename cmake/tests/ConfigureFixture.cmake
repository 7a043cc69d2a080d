# Configures the layering fixture for one CASE. With an empty EXPECT the configure
# must pass; otherwise it must fail and its output must match EXPECT.
file(REMOVE_RECURSE ${BINARY})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${BINARY} -G ${GENERATOR} -DCASE=${CASE}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}\n${err}")
if(EXPECT STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "case ${CASE}: the clean tree was refused:\n${all}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "case ${CASE}: the faulty tree was accepted:\n${all}")
endif()
if(NOT all MATCHES "${EXPECT}")
  message(FATAL_ERROR "case ${CASE}: refused without naming the offender '${EXPECT}':\n${all}")
endif()
