#pragma once

#include "model/Project.h"

#include <QList>
#include <QSet>
#include <QString>

// Ids of new base-geometry lines and polylines: prefix + "_" + the first free number
// (decimal, no leading zeros). Lines and polylines are separate namespaces; both also
// stay clear of the handles of the project's lots. Ids compare trimmed and case-folded
// (EntityIds::idKey); the prefix keeps its own letter case in the id.
namespace Velmo::BaseGeometryIds
{

// A new line id, counting from lines.size() + 1; prefix trimmed, "BG_MANUAL" when
// blank. `lots` may be null.
QString uniqueLineId(const QList<Project::LineData>& lines, const QList<Lot>* lots,
                     const QString& prefix);

// A new polyline id, counting from polylines.size() + 1; prefix trimmed, "PL_MANUAL"
// when blank. `lots` may be null.
QString uniquePolylineId(const QList<PolylineData>& polylines, const QList<Lot>* lots,
                         const QString& prefix);

// Adds the keys of the lots' non-blank handles to `keys` (not null); nothing when
// `lots` is null.
void occupyLotHandles(QSet<QString>* keys, const QList<Lot>* lots);

// The first prefix + "_" + n, n = start, start + 1, ..., whose key is not in `keys`.
// The prefix is trimmed; when blank, `fallbackPrefix` is used as given. Callers that
// hand out several ids add each one's key to `keys` before asking again.
QString firstFree(const QSet<QString>& keys, const QString& prefix, const QString& fallbackPrefix,
                  int start);

} // namespace Velmo::BaseGeometryIds
