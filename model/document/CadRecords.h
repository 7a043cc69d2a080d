#pragma once

// The records of the CAD entities ("lineas_data"), project polylines
// ("polylines_data") and project texts ("textos_cad_data") of the project document.
// Writers add a key only under its condition; readers never fail: a missing key or a
// value of the wrong JSON type takes the reader's default, which for a CAD entity is
// not always the default of a new entity (a missing "stroke_width" reads as 0).
// Coordinates are drawing units (metres for UTM projects), angles degrees.

#include "model/Project.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

namespace Velmo
{

// The ids already given within one section of one load, compared after Unicode case
// folding. Every section has its own set: ids are never compared across sections.
class SectionIdRepair
{
public:
    // `prefix` is "CAD_BASE", "CAD_POLYLINE" or "CAD_TEXT"; `expected` sizes the set.
    explicit SectionIdRepair(QString prefix, qsizetype expected = 0);

    // The id of the record at array position `index` (from 0): `id` trimmed when it is
    // not empty and not yet taken; otherwise "<prefix>_<index + 1>", and while that is
    // taken "<prefix>_<index + 1>_2", "_3", ... The result is recorded as taken.
    QString claim(const QString& id, int index);

private:
    QString m_prefix;
    QSet<QString> m_taken; // case-folded
};

// True when the trimmed entity type is "CIRCLE" or the trimmed geometry type is
// "circle", letter case ignored.
bool isCircleLineData(const Project::LineData& line);

// Brings circle entities to one form, in place:
// - a circle (isCircleLineData) with radius > 0 and at least one vertex gets geometry
//   type "circle", entity type "CIRCLE" and no solid fill;
// - otherwise an entity type "CIRCLE" (trimmed, any case) gets geometry type "circle";
// - otherwise a source type "manual_circle_radius" or "manual_circle_diameter"
//   (trimmed) with at least 12 vertices on one circle (centre = mean of the vertices'
//   x, y; radius r = mean plane distance to it, r > 1e-9; no vertex farther than
//   max(0.002·r, 1e-6) from that circle) collapses to one centre vertex "C" at the
//   first vertex's height, with radius r, geometry type "circle", entity type
//   "CIRCLE" and no solid fill. Anything else is left alone. Never fails.
void normalizeManualCircleLineData(Project::LineData& line);

// ---- CAD entity record
// The record of one CAD entity; its "leader" is refitted to the current vertices.
QJsonObject cadLineToJson(const Project::LineData& line);
// The reading step in its two equivalent forms: the first reads the element without
// touching it; the second looks members up through the JSON object's modifying
// access on a private copy. Both repair the id against `ids` and run
// normalizeManualCircleLineData on the result.
Project::LineData cadLineFromJson(const QJsonObject& record, int index, SectionIdRepair& ids);
Project::LineData cadLineFromJsonCopying(QJsonObject record, int index, SectionIdRepair& ids);
// Appends one entity per element of `section` (non-array: none) to project.lines,
// each element read with the chosen form.
void readCadLineArray(Project& project, const QJsonValue& section, bool nonCopyingForm);

// ---- project polyline record
QJsonObject polylineToJson(const PolylineData& polyline);
PolylineData polylineFromJson(const QJsonObject& record, int index, SectionIdRepair& ids);

// ---- project text record
QJsonObject cadTextToJson(const TextData& text);
TextData cadTextFromJson(const QJsonObject& record, int index, SectionIdRepair& ids);

} // namespace Velmo
