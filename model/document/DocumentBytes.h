#pragma once

// The project document as bytes: reading a whole document file, and turning the
// document object into its indented JSON text. Internal to the project document
// library.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace Velmo
{

// The whole content of the file at `path`, or an empty array with `error` set (to the
// reason) when it cannot be opened or read. A large file is read into memory that the
// system backs with huge pages where it offers them: a document of tens of megabytes
// would otherwise take one page fault per 4 KiB, which costs more than reading it.
QByteArray readWholeFile(const QString& path, QString* error);

// QJsonDocument(document).toJson(QJsonDocument::Indented), byte for byte. The large
// arrays at the top level of the document are turned into text on several threads
// at once and joined into the text of the rest; everything else is QJsonDocument's own
// output.
QByteArray indentedDocumentBytes(const QJsonObject& document);

} // namespace Velmo
