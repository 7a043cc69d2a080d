#pragma once

// The integrity check shared by the project loader and the atomic save: whether some
// bytes form a project document that a load could restore. Internal to the project
// document library.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace Velmo
{

// The document object of `bytes`, or an empty object when they are not a restorable
// project document: not JSON, not a JSON object at the top level, an empty object, an
// object with none of the project sections (a section key holding a value of the
// wrong JSON type does not count), or a lot record in "poligonos_data" whose label
// edits cannot be read back (LotAnnotationEditing::validateLotJson).
//
// A document counts as a project when one section key holds an array ("poligonos_data",
// "lineas_data", "capas", ...) or an object ("project_data", "ui_state", ...), or when
// both "version_guardado" and "modo_operacion" are strings.
//
// Pure; safe on any thread.
QJsonObject readRestorableProject(const QByteArray& bytes);

// The same checks on a document already in memory (what readRestorableProject applies
// after parsing). For an object that QJsonDocument turns into bytes, the two agree.
// It is hasRestorableProjectFrame(object) and isRestorableLotRecord for every element
// of its "poligonos_data" array.
bool isRestorableProjectObject(const QJsonObject& object);

// The checks of isRestorableProjectObject on the document as a whole: not empty, and a
// project section or header present.
bool hasRestorableProjectFrame(const QJsonObject& object);

// The check of isRestorableProjectObject on one element of "poligonos_data": its label
// edits can be read back (an element that is not an object counts as an empty record).
bool isRestorableLotRecord(const QJsonValue& record);

// readRestorableProject of the whole file at `path`; an empty object also when the
// file is missing or cannot be opened or read.
QJsonObject readRestorableProjectFile(const QString& path);

} // namespace Velmo
