#pragma once

// TrueType face files written beside an exported DXF, so that a CAD program opening
// the DXF draws its text with the same faces. A face file is named
// "VK_" + the first 16 lower-case hexadecimal digits of the SHA-256 of its bytes +
// ".ttf" and always lands in the DXF's own folder (the name is built from the
// digest alone, so it cannot point elsewhere). Equal bytes give the same name: a
// face already written is found and not written again. A face is refused when
// another font file in the folder holds a face that claims its identity with other
// tables (a CAD program loading the folder would take that one instead).

#include <QRawFont>
#include <QString>

namespace Velmo
{

// Writes the exportable bytes of `face` (dxfFontFaceData) beside `dxfPath` and returns
// the face file's absolute path; an identical file already there is reused untouched.
// On failure returns an empty string and, when `error` is given, stores the Spanish
// message: the face data's own message, "Hay otra cara de %1 junto al DXF (%2) que
// AutoCAD puede cargar en su lugar. Guarde el DXF en una carpeta nueva para conservar
// la fuente seleccionada." (%2 the first conflicting file in name order), or "No se
// pudo guardar la fuente de %1: %2". The file is written through an atomic save, so
// a failed write leaves no partial file; a conflict leaves the folder untouched.
QString writeDxfFontFace(const QRawFont& face, const QString& dxfPath, QString* error = nullptr);

// The text-style side of DXF export: which face file a style points at.
class DxfTextStyleExport
{
public:
    // The outcome of writing the face of one style.
    struct Face {
        QString relativeFile; // the face file's name in the DXF's folder; empty when none
        QString family;       // the requested family trimmed ("Arial" when blank), or the
                              // family read from the substitute face that was written
        QString substitute;   // the substitute family written instead; empty otherwise
        QString error;        // Spanish message for the user; empty when none

        friend bool operator==(const Face&, const Face&) = default;
    };

    // Writes the face that the font manager draws for `family` (bold 700 or 400,
    // italic or normal) beside `dxfPath`. SHX fonts and a blank `dxfPath` give only
    // the family. When the face cannot be written and has no physical design face,
    // the best substitute family (dxfSubstituteFamilies, else "Arial") is written
    // instead; when that fails too, the first failure's message is kept.
    static Face writeFaceBeside(const QString& family, bool bold, bool italic,
                                const QString& dxfPath);
};

} // namespace Velmo
