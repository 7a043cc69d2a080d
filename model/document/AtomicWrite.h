#pragma once

// The steps of the atomic project save, for the callers inside the project document
// library that can supply the checks more cheaply than re-parsing (Project::saveToJson
// checks the object it composed, and reads the document it replaces while composing),
// and the clean-up of what interrupted saves left behind.

#include <QByteArray>
#include <QString>

#include <future>

namespace Velmo
{

// The document a save is about to replace.
struct PreviousDocument {
    bool exists = false;
    QString readError; // empty when the file was read whole
    QByteArray bytes;
    bool restorable = false;
};

// Reads and checks the file at `path` on a pool thread.
std::future<PreviousDocument> readPreviousDocumentAsync(const QString& path);

// Project::writeJsonBytesAtomic with its two checks supplied: whether `bytes` form a
// restorable document, and the document at `path` as readPreviousDocumentAsync(path)
// found it. Same contract otherwise.
bool writeDocumentBytesAtomic(const QString& path, const QByteArray& bytes,
                              std::future<bool> newBytesRestorable,
                              std::future<PreviousDocument> previousDocument, QString* error);

// Removes the temporary files that interrupted saves of the document at `path` left in
// its folder: the files named like the temporary files of a save of that document
// (never those of another document, nor anything else) that no save in progress holds
// (a save keeps its temporary file locked until it is renamed or removed). A file
// that cannot be opened, locked or removed stays. Returns how many were removed.
int removeStaleSaveTemporaries(const QString& path);

} // namespace Velmo
