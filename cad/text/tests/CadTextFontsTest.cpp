#include "cad/text/CadTextFonts.h"

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

struct FontRow {
    const char* name;
    const char* input;
    bool isShx;
    const char* family;
};

const FontRow kFontRows[] = {
    {"windows_path_upper_case_shx", "C:\\Fonts\\ROMANS.SHX", false, "Arial"},
    {"bold_truetype_file_gives_plain_family", "arialbd.ttf", false, "Arial"},
    {"gothic_stem_in_capitals", "GOTHICE", false, "Century Gothic"},
    {"installed_family_passes_through", "DejaVu Sans", false, "DejaVu Sans"},
    {"unknown_shx_file_falls_back_to_arial", "mi_fuente.shx", false, "Arial"},
    {"unknown_name_flagged_shx_falls_back_to_arial", "mi_fuente", true, "Arial"},
    {"unknown_truetype_file_loses_folder_and_extension", "/usr/share/fonts/Lato-Bold.ttf", false,
     "Lato-Bold"},
    {"empty_name", "", false, "Arial"},
    {"blank_name", "   ", false, "Arial"},
    {"standard_style", "standard", false, "Arial"},
    {"complex_shx_serif", "romanc.shx", false, "Times New Roman"},
    {"mono_shx", "monotxt", true, "Courier New"},
    {"times_italic_file", "timesi.TTF", false, "Times New Roman"},
    {"leading_dot_is_not_an_extension", ".hidden", false, ".hidden"},
    {"blanks_around_mixed_slashes", "  fonts/sub\\Verdanaz.ttf  ", false, "Verdana"},
    {"known_truetype_family_unaffected_by_flag", "Calibri", true, "Calibri"},
};

TEST(CadResolvedFontFamily, MapsNamesAndFilesToFamilies)
{
    for (const FontRow& row : kFontRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cadResolvedFontFamily(QString::fromUtf8(row.input), row.isShx).toStdString(),
                  row.family);
    }
}

} // namespace
} // namespace Velmo
