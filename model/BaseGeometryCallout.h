#pragma once

// The name-callout settings that every CAD entity of the base geometry carries
// ("name_callout" of its record), with its JSON form.

#include <QJsonObject>
#include <QPointF>

#include <optional>

namespace Velmo::BaseGeometryCallout
{

// Source of the callout's title row.
enum class TextSource : qint32 {
    Name = 0,  // the entity's display name
    Layer = 1, // the name of its layer
};

// A default-constructed value shows nothing: every flag false, both offsets (0, 0),
// no segment chosen, no segment parameter and no elbow.
struct Settings {
    bool show = false;   // the callout is drawn at all
    bool leader = false; // text tied to the geometry by a leader with an arrow
    bool frame = false;  // text inside a rectangular box
    TextSource text = TextSource::Name;
    bool area = false;      // an area row follows the title
    bool perimeter = false; // a perimeter row follows
    QPointF offset;         // model units: text shift from its automatic place (with leader)
    QPointF labelOffset;    // model units: text shift from the reference point (no leader)
    int segment = -1;       // ring segment the arrow touches; -1 lets the planner choose
    std::optional<double> segmentT; // 0..1 along `segment`; only with segment >= 0
    std::optional<QPointF> elbow;   // leader elbow relative to the reference point

    // "show", "leader", "frame" always; "text" ("layer"), "area", "perimeter",
    // "offset", "label_offset", "segment", "segment_t" and "elbow" only when they
    // carry something. Never fails.
    QJsonObject toJson() const;
    // An empty object gives the default value; otherwise missing keys take the
    // reading defaults ("leader" and "frame" default to true there). Never fails.
    static Settings fromJson(const QJsonObject& object);
    // Flags, text source and segment exactly; offsets with Qt's fuzzy point
    // comparison; segmentT and elbow must be present in both or in neither.
    bool operator==(const Settings& other) const;
};

} // namespace Velmo::BaseGeometryCallout
