#pragma once

// The project data store (the "expediente"): free-form general fields of the project
// data dialog, the Word template of the expediente, the geodetic support points
// (control points measured with GNSS) and the documents attached to the project.
// Plain copyable values held by the project (document section "project_data").
//
// The JSON records and the geographic-coordinate operations belong to the project
// document library: they are declared here and defined in model/document (link
// velmo_document to call them). `isEmpty` is defined in the model itself.

#include "model/Vec3.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Velmo
{

// One attached file (a photo, a PDF, an image slot of the expediente).
struct ProjectDataAttachment {
    QString id;
    QString title;
    QString path; // stored and read back as given
    QString media_type;
    QString description;
    QString source_type = QStringLiteral("manual");
    QJsonObject metadata;

    // True when title, path, media type and description are blank after trimming and
    // the metadata is empty; id and source type do not count.
    bool isEmpty() const;

    // "id", "title", "path", "media_type", "description", "source_type" always;
    // "metadata" only when not empty.
    QJsonObject toJson() const;
    // Never fails: non-string texts read empty, "source_type" defaults to "manual",
    // "metadata" to an empty object.
    static ProjectDataAttachment fromJson(const QJsonObject& object);

    friend bool operator==(const ProjectDataAttachment&, const ProjectDataAttachment&) = default;
};

// One geodetic support point. Projected coordinates in metres in the system named by
// `coordinate_system_name` (for example "WGS 84 / UTM 18S"); geographic coordinates
// in decimal degrees, south and west negative, each also kept as text (normally
// degrees, minutes and seconds with a hemisphere letter). Heights in metres.
struct GeodeticSupportPointData {
    QString id; // identity within the store; not required to be unique
    QString code;
    QString name;
    QString point_role;
    QString solution_type;
    QString base_station; // code of the permanent reference station
    QString coordinate_system_name;
    QString geoid_model;
    bool has_projected = false;
    Vec3 projected; // easting, northing, elevation (the fallback height)
    bool has_orthometric_height = false;
    double orthometric_height = 0.0;
    bool has_ellipsoidal_height = false;
    double ellipsoidal_height = 0.0;
    bool has_geographic = false;
    double latitude = 0.0;
    double longitude = 0.0;
    QString latitude_text;
    QString longitude_text;
    QString source_type = QStringLiteral("manual"); // "manual", "pdf", "html", "gnss_base"...
    QString source_path;
    QString report_created_at;
    QString notes;
    QList<ProjectDataAttachment> attachments;
    QJsonObject raw_fields; // the source report's own values, kept unchanged

    // Re-derives the geographic pair and returns the resulting `has_geographic`.
    // With the flag clear and both texts blank nothing changes (false). Otherwise each
    // axis is taken, in this order, from its text when it parses (degrees, minutes and
    // seconds with a hemisphere letter, or a decimal number); from the projected
    // coordinates when the text looks like a projected value ("northing", "easting",
    // "altura", "height", "wgs84"...) or the stored number is unusable, provided the
    // point has finite projected coordinates in a recognised WGS 84 or PSAD 56 UTM
    // zone (the result is on that datum's ellipsoid); from the stored number when the
    // flag was set and the number is finite and in range (±90, ±180). A resolved axis
    // gets its canonical text and the number that text stands for; the text of an
    // unresolved axis is emptied. The flag is set only when both axes resolved.
    bool normalizeGeographicCoordinates();

    // The trimmed code; else the trimmed name cut before its first "_" when that is
    // not its first character; else "Punto geodesico". Never empty.
    QString displayCode() const;
    // The point can be drawn: projected coordinates set and finite.
    bool isUsableForCanvasPoint() const;
    // Display texts: empty when the point is not geographic; the canonical text when
    // the stored text parses; else degrees, minutes and seconds derived from the
    // projected coordinates when the text looks like a projected value or the number
    // is out of range; else the number with `decimals` decimals (clamped to 0..12) when
    // it is in range; else empty.
    QString normalizedLatitudeText(int decimals) const;
    QString normalizedLongitudeText(int decimals) const;

    // Writes a normalised copy (the point itself is not changed): a geographic copy is
    // normalised, a non-geographic one loses both texts; optional members only when
    // their flags are set; "attachments" without empty attachments.
    QJsonObject toJson() const;
    // Never fails. Texts untrimmed (non-strings read empty). A "projected" array of at
    // least two numbers sets the projected flag whatever "has_projected" says. A height
    // flag defaults to whether its height key is present. The geographic flag needs
    // evidence: both "latitude" and "longitude" JSON numbers, or both texts non-blank;
    // a present "has_geographic" can only clear it. Then the pair is normalised as
    // above, or both texts are cleared for a non-geographic point.
    static GeodeticSupportPointData fromJson(const QJsonObject& object);

    friend bool operator==(const GeodeticSupportPointData&,
                           const GeodeticSupportPointData&) = default;
};

struct ProjectDataStore {
    QJsonObject general_fields; // kept verbatim
    QString expediente_template_path;
    QList<GeodeticSupportPointData> geodetic_support_points; // user's order
    QList<ProjectDataAttachment> attachments;

    // General fields empty, template path blank, no points and no attachments.
    bool isEmpty() const;

    // "general_fields" when not empty, "expediente_template_path" (untrimmed) when not
    // blank, "geodetic_support_points" when there are points, "attachments" when the
    // list is not empty (empty attachments skipped, so the array may be empty).
    QJsonObject toJson() const;
    // Never fails; non-object elements are skipped, empty attachments dropped, points
    // kept in order without de-duplication.
    static ProjectDataStore fromJson(const QJsonObject& object);

    friend bool operator==(const ProjectDataStore&, const ProjectDataStore&) = default;
};

} // namespace Velmo
