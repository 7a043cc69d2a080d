#pragma once

// The multileader record of a callout leader, as the DXF writers carry it: "version" 1,
// "source_type" "MULTILEADER", "arrow" (bool), "arrow_size" and "text_height" (drawing
// units), "text_pos" [x, y], "text" and "font_family", and "branches", each
// {"points": [[x, y], ...], "dogleg": bool} whose first point is the arrow tip. Points
// are local; the optional "transform" [m11, m12, m21, m22, dx, dy] maps a local (x, y)
// to (m11·x + m21·y + dx, m12·x + m22·y + dy). The empty object means "no leader".
//
// These are the few record operations the callout planner and painter need; they
// follow the same record layout as dxf_export/entities/DxfLeader.h.

#include <QJsonObject>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QTransform>

class QPainter;

namespace Velmo::CalloutLeaderRecord
{

// A one-branch record through `points` (arrow at the first), text height 2.5 ×
// `arrowSize`, text position at the last point, empty text, "Arial"; {} for fewer
// than 2 points.
QJsonObject fromPoints(const QList<QPointF>& points, double arrowSize);
// Every branch point in order, mapped through the record's transform ((0, 0) for an
// entry shorter than 2 numbers); empty for an empty record.
QList<QPointF> vertices(const QJsonObject& leader);
// The record with its transform composed with `t` (first its own, then `t`); an
// empty record stays empty.
QJsonObject transformed(QJsonObject leader, const QTransform& t);
// The open polylines of the branches, after the record's transform.
QPainterPath path(const QJsonObject& leader);
// Closed filled arrowheads (length "arrow_size", width a third of it) at the first
// point of every branch of 2 points or more, pointing from the next distinct point to
// the first; empty when "arrow" is false or the size is not finite and positive.
QPainterPath arrows(const QJsonObject& leader);
// Strokes the branches with `pen` (its width set to `width` when "line_weight" is 0
// or missing) and fills the arrowheads in the pen's colour; the painter is restored.
void paint(QPainter* painter, const QJsonObject& leader, QPen pen, double width);

} // namespace Velmo::CalloutLeaderRecord
