#pragma once

// The font manager's file work that needs no manager: the lookup key of a font name,
// the canonical form of a path, the walk over the font sources, the CAD programs' font
// folders and the reading of legacy family names from font files. Everything here is
// reentrant and touches no shared state, so the walk may run on a pool thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Velmo::FontDiscovery
{

// The result of one walk over the sources.
struct Discovery {
    QStringList foundFiles;       // font files, canonical, in walk order, each once
    QStringList watchDirectories; // folders to watch, canonical, each once (ignoring case)
    QStringList messages;         // Spanish messages for the user
    bool complete = true;         // false when a depth or visit limit cut the walk short
};

// A folder is walked at most this deep below its source (its entries are 1 deep).
inline constexpr int MaxDepth = 16;
// A walk visits at most this many paths over all sources.
inline constexpr int MaxVisits = 50000;

// The name trimmed of surrounding blanks, then case-folded: the key of every table that
// is keyed by a family or a font file name.
QString fontKey(const QString& name);

// The canonical form of a path: an existing path canonical (links resolved) and
// cleaned; a missing one absolute and cleaned, with its nearest existing ancestor
// canonical. Two spellings of one path give one string.
QString sourcePath(const QString& path);

// Walks the sources (folders or files) in order and collects the .ttf, .otf, .ttc and
// .shx files (suffix in any case), the folders to watch and the messages.
Discovery discover(const QStringList& sources);

// The font folders of installed AutoCAD versions under the roots that the environment
// variables ProgramW6432, ProgramFiles and ProgramFiles(x86) name: <root>/Autodesk/
// AutoCAD*/Fonts and <root>/Common Files/Autodesk Shared/Fonts. Names are matched
// ignoring letter case, as on the file systems these folders come from. Canonical;
// duplicates left in. None when the variables are unset, as on Linux.
QStringList cadFontDirectories();

// The legacy family name (name ID 1) of an sfnt "name" table: the Windows US-English
// record, else the first Macintosh Roman one, else empty. Bound-checked.
QString legacyFamilyName(const QByteArray& nameTable);

// For a TrueType collection file, the legacy family name of each face in face order
// (empty for a face whose name cannot be read); an empty list for any other file or a
// header claiming 0 or more than 4096 faces.
QStringList collectionFaceFamilyNames(const QString& path);

} // namespace Velmo::FontDiscovery
