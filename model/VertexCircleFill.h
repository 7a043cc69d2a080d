#pragma once

#include <QColor>
#include <QJsonObject>

namespace Velmo
{

// Fill of the small circles drawn at the vertices of lots and polylines.
struct VertexCircleFill {
    bool solid = false; // the circles are filled
    QColor color;       // fill colour; invalid: the colour of the circle's outline

    // {"solid": bool, "color": "#rrggbb" in lower case, or "" for the invalid colour}.
    QJsonObject toJson() const;
    // "solid" when a bool (else false); "color" parsed as a Qt colour name ("#rrggbb",
    // "#aarrggbb", an SVG name...), made fully opaque when valid; a missing or
    // unreadable colour gives the invalid colour. Never fails.
    static VertexCircleFill fromJson(const QJsonObject& object);

    friend bool operator==(const VertexCircleFill&, const VertexCircleFill&) = default;
};

} // namespace Velmo
