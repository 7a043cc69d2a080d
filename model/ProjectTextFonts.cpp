#include "model/ProjectTextFonts.h"

namespace Velmo
{

QFont projectTextCadFont(const TextData& text)
{
    return projectTextCadFont(text.font_family, text.bold, text.italic, text.cad_text_data);
}

bool projectTextSingleLine(const TextData& text)
{
    return projectTextSingleLine(text.cad_text_data, text.width, text.content);
}

double projectTextVerticalAnchor(const TextData& text)
{
    return projectTextVerticalAnchor(text.cad_text_data, text.attachment_point);
}

} // namespace Velmo
