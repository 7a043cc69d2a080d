#pragma once

#include "model/Project.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// Geodetic support-point callouts as ordinary CAD geometry: the symbol at the point
// (closed triangle with a double ring and a six-spoke star, or for "bm" a triangle with
// a quartered disc), a text box centred on the label position, a leader from the
// symbol to the side of the box, and one project text per line (name in bold, then E,
// N and Z). Model coordinates with y up; every size scales with the effective text
// height th = max(text_height × scale, 0.05). Primitives are CAD line records with
// source_type "support_point", named after the callout ("<base>_BOX", "<base>_LEADER",
// "<base>_SYMBOL_TRI", "<base>_TXT_1", ...).
//
// The box is sized from real font metrics (the callout's font as the font manager
// resolves it), cached per family and weight for the life of the process: they need a
// QGuiApplication, and must not be called from two threads at once.
namespace Velmo
{

// One placed text line of a callout.
struct SupportPointCalloutTextRow {
    QString text;
    QPointF position; // left end of the baseline
    bool bold = false;
    friend bool operator==(const SupportPointCalloutTextRow&,
                           const SupportPointCalloutTextRow&) = default;
};

// Appends the symbol of one callout to `out`; nothing for an invisible callout or the
// no-symbol style ("ninguno", "none", "sin_simbolo", anything beginning "ningun").
// Primitives are named after the callout's id trimmed ("SUPPORT_1" when blank).
void appendSupportPointSymbolCadPrimitives(const SupportPointCallout& callout,
                                           QList<Project::LineData>& out);

// Appends box, leader and symbol of every visible callout to `lines` and its text rows
// to `texts`, callout after callout. A callout without id is named "SUPPORT_<n>" after
// its 1-based position in `callouts` (invisible ones count).
void appendSupportPointCadPrimitives(const QList<SupportPointCallout>& callouts,
                                     QList<Project::LineData>& lines, QList<TextData>& texts);

// The callout's text lines, placed inside its box.
QList<SupportPointCalloutTextRow> supportPointCalloutTextRows(const SupportPointCallout& callout);

// The box: x, y its left-bottom corner, positive width and height.
QRectF supportPointCalloutBoxRect(const SupportPointCallout& callout);

} // namespace Velmo
