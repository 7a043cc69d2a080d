#pragma once

// Paths of external files (rasters, point clouds, attachments) as the project
// document stores them: relative to the folder of the project file when the file
// lies in that folder or below it, absolute otherwise, so that moving a project folder
// together with its files keeps the references valid.
//
// Pure text operations: nothing here touches the file system, and a path read from a
// document is only data (it is never opened, run or deleted by the reader).
// Separators are written as "/".

#include <QString>

namespace Velmo
{

// The document form of `path`: trimmed and cleaned ("." and ".." resolved); empty
// stays empty; a relative path is returned cleaned; an absolute path becomes relative
// to the folder of `projectFilePath` when it lies inside that folder, else it is
// returned cleaned and absolute. With an empty `projectFilePath` (a document composed
// for no file) absolute paths stay absolute.
QString projectExternalPathToJson(const QString& projectFilePath, const QString& path);

// The path held in memory for a stored text: trimmed and cleaned; empty stays empty;
// a relative text is resolved against the folder of `projectFilePath` and cleaned; an
// absolute text is returned cleaned. With an empty `projectFilePath` a relative text
// stays relative.
QString projectExternalPathFromJson(const QString& projectFilePath, const QString& stored);

} // namespace Velmo
