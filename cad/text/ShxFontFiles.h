#pragma once

// Finding SHX font files by the names DXF styles and CAD texts give them ("romans",
// "txt.shx", "C:\Fonts\gbcbig.shx"), and a process-wide registry of resolved paths that lets
// a QFont refer to an SHX file through a small integer mark ("VKsx", "VKsb": 1-based registry
// indexes, 0 meaning none).

#include <QFont>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace Velmo
{

// Whether a style's font-file name denotes an SHX stroke font: empty, "*.shx" in any letter
// case, or a name without any dot. Another extension ("arial.ttf") is a TrueType file.
bool cadFontFileIsStrokeFont(const QString& fontFile);

namespace Shx
{

// Absolute path of a usable SHX font for `name`, or empty. Searched by stem (folder and
// extension dropped, lower case) in: the name itself when it is an absolute path of an
// existing .shx file; the folders of VELMAROSCAN_SHX_DIRS (";"-separated, not recursive); the
// font manager's catalogue of font files; the AutoCAD font folders (recursive). A hit must
// load as a valid SHX font (a shapes font needs "above" >= 1). Results, empty ones too, are
// cached per stem and folder list until the font manager's generation moves. Any thread.
QString resolveFontFile(const QString& name);

// The "Fonts" and "Support" folders of installed AutoCAD versions under the roots named by
// ProgramFiles and ProgramW6432 (Root/Autodesk/AutoCAD*/{Fonts,Support}); on a system without
// them, none.
QStringList autocadFontDirectories();

// The registry of SHX paths, in order of first registration; only grows.
inline QStringList& registryPaths()
{
    static QStringList paths;
    return paths;
}
inline QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

// The 1-based index of `path`, appended when absent (exact, case-sensitive comparison); 0 for
// an empty path.
int registerFontFile(const QString& path);
// The path at a 1-based index; empty for 0 or an index past the end.
QString registeredFontFile(int index);

// Marks `font` with the SHX files of a style: resolves `fontFile` and, when it resolves,
// registers it as "VKsx" and the resolved `bigFontFile` as "VKsb" (removed when it does not
// resolve). A font file that does not resolve removes both marks.
void applyStyleFontFile(QFont& font, const QString& fontFile, const QString& bigFontFile);

namespace detail
{
// First file named `fileName` in `directories` (in order; empty entries skipped): the exact
// name directly in the folder, else a "*.shx" file of that name in any letter case (in
// subfolders too with `recursive`). Empty when none.
QString findInDirectories(const QStringList& directories, const QString& fileName, bool recursive);
} // namespace detail

} // namespace Shx
} // namespace Velmo
