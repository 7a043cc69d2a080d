// The CAD entity, project polyline and project text sections of the project document.

#include "model/document/CadRecords.h"
#include "model/document/DocumentSections.h"
#include "model/document/ParallelWork.h"

#include "dxf_export/entities/ModelLeader.h"
#include "model/BaseGeometryCallout.h"
#include "model/JsonValues.h"
#include "model/Layers.h"

#include <QColor>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

const QLatin1String kLinesKey("lineas_data");
const QLatin1String kPolylinesKey("polylines_data");
const QLatin1String kTextsKey("textos_cad_data");

// A CAD vertex leaves a blank name out and has no QA UUID: every load gives fresh
// ones.
constexpr VertexRecordOptions kCadVertexRecord{.blankId = false, .qaVertexId = false};

bool isBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

QJsonObject solidFillJson(int r, int g, int b, int a)
{
    return QJsonObject{{QLatin1String("r"), r},
                       {QLatin1String("g"), g},
                       {QLatin1String("b"), b},
                       {QLatin1String("a"), a}};
}

// "solid_fill" turns the fill on whatever its value; components not given as
// integers take the default fill colour.
void readSolidFill(const QJsonValue& value, bool& on, int& r, int& g, int& b, int& a)
{
    const QJsonObject o = value.toObject();
    on = true;
    r = wholeNumberOr(o.value(QLatin1String("r")), 200);
    g = wholeNumberOr(o.value(QLatin1String("g")), 200);
    b = wholeNumberOr(o.value(QLatin1String("b")), 200);
    a = wholeNumberOr(o.value(QLatin1String("a")), 255);
}

// ---- the two ways the CAD entity reader looks members up

// Reads the element as it stands.
struct ConstAccess {
    const QJsonObject& object;
    QJsonValue operator()(QLatin1String key) const { return object.value(key); }
    bool has(QLatin1String key) const { return object.contains(key); }
};

// Looks members up through the modifying access, which inserts a null member for an
// absent key; the first insertion detaches `object` from the caller's data, so the
// document never changes. Presence is always asked before a key is looked up, so an
// inserted null is never mistaken for a present member.
struct CopyingAccess {
    QJsonObject object;
    QJsonValue operator()(QLatin1String key) { return object[key]; }
    bool has(QLatin1String key) const { return object.contains(key); }
};

// ---- CAD entity record

QString normalizedGeometryType(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("polygon") || t == QLatin1String("circle") ||
        t == QLatin1String("point"))
        return t;
    return QStringLiteral("polyline");
}

// The entity as its record holds it; its id is the stored one, still to be claimed in
// the section (SectionIdRepair), which readers do in array order.
template <typename Access> Project::LineData readCadLine(Access& get)
{
    Project::LineData e;
    e.id = stringOr(get(QLatin1String("id")));

    e.display_name = stringOr(get(QLatin1String("display_name")));
    e.layer = canonicalPhysicalLayerName(stringOr(get(QLatin1String("layer"))));
    e.source_type = stringOr(get(QLatin1String("source_type")));
    e.geometry_type = normalizedGeometryType(
        stringOr(get(QLatin1String("geometry_type")), QStringLiteral("polyline")));
    e.entity_type = stringOr(get(QLatin1String("entity_type")));
    e.radius = numberOr(get(QLatin1String("radius")), 0.0);
    e.start_angle = numberOr(get(QLatin1String("start_angle")), 0.0);
    e.end_angle = numberOr(get(QLatin1String("end_angle")), 360.0);
    e.major_axis_x = numberOr(get(QLatin1String("major_axis_x")), 0.0);
    e.major_axis_y = numberOr(get(QLatin1String("major_axis_y")), 0.0);
    e.minor_ratio = numberOr(get(QLatin1String("minor_ratio")), 1.0);
    e.point_label = stringOr(get(QLatin1String("point_label")));
    e.point_description = stringOr(get(QLatin1String("point_description")));
    e.name_callout =
        BaseGeometryCallout::Settings::fromJson(get(QLatin1String("name_callout")).toObject());
    if (const QJsonValue subtipo = get(QLatin1String("subtipo")); subtipo.isString())
        e.subtipo = subtipo.toString().trimmed();
    e.is_visible = boolOr(get(QLatin1String("is_visible")), true);
    e.color_aci = wholeNumberOr(get(QLatin1String("color_aci")), -1);
    if (get.has(QLatin1String("color_rgb"))) {
        const QJsonValue rgb = get(QLatin1String("color_rgb"));
        if (rgb.isArray() && rgb.toArray().size() >= 3) {
            const QJsonArray a = rgb.toArray();
            e.color_r = wholeNumberOr(a.at(0), -1);
            e.color_g = wholeNumberOr(a.at(1), -1);
            e.color_b = wholeNumberOr(a.at(2), -1);
        }
    }
    e.stroke_width = numberOr(get(QLatin1String("stroke_width")), 0.0);
    const double polylineWidth = numberOr(get(QLatin1String("polyline_width")), 0.0);
    e.polyline_width = polylineWidth > 0.0 ? polylineWidth : 0.0; // NaN too
    e.linetype_override = wholeNumberOr(get(QLatin1String("linetype_override")), -1);
    e.linetype_scale_override = numberOr(get(QLatin1String("linetype_scale_override")), 0.0);

    if (get.has(QLatin1String("attr_names"))) {
        e.attr_names = stringListFromArray(get(QLatin1String("attr_names")));
        e.attr_values = stringListFromArray(get(QLatin1String("attr_values")));
        if (e.attr_names.size() != e.attr_values.size()) {
            e.attr_names.clear();
            e.attr_values.clear();
        }
    }

    e.projection_category = stringOr(get(QLatin1String("projection_category")));
    e.projection_street_text = stringOr(get(QLatin1String("projection_street_text")));
    if (e.isStreetProjection() && isBlank(e.projection_category))
        e.projection_category = QStringLiteral("normal");

    if (get.has(QLatin1String("solid_fill")))
        readSolidFill(get(QLatin1String("solid_fill")), e.has_fill, e.fill_r, e.fill_g, e.fill_b,
                      e.fill_alpha);
    e.leader = get(QLatin1String("leader")).toObject();
    e.hatch = get(QLatin1String("hatch")).toObject();
    // With a hatch, "has_fill" carries the fill flag (and overrides "solid_fill").
    if (!e.hatch.isEmpty())
        e.has_fill = boolOr(get(QLatin1String("has_fill")), true);
    e.fill_uses_entity_color = boolOr(get(QLatin1String("fill_uses_entity_color")), false);

    const QJsonValue vertices = get(QLatin1String("vertices"));
    if (vertices.isArray()) {
        const QJsonArray a = vertices.toArray();
        e.vertices.reserve(a.size());
        for (const QJsonValue& v : a)
            e.vertices.append(vertexFromJson(v, kCadVertexRecord));
    }

    normalizeManualCircleLineData(e);
    return e;
}

// ---- polyline record

// True when a side of the open chain is bulged; the last value belongs to no side.
bool hasBulgedSide(const QList<double>& bulges)
{
    for (qsizetype i = 0; i + 1 < bulges.size(); ++i) {
        if (isStoredBulge(bulges.at(i)))
            return true;
    }
    return false;
}

bool isFirstCategoryType(const PolylineData& p)
{
    return p.type == QLatin1String("street_projection_first");
}

} // namespace

// ---- id repair

SectionIdRepair::SectionIdRepair(QString prefix, qsizetype expected) : m_prefix(std::move(prefix))
{
    m_taken.reserve(expected);
}

QString SectionIdRepair::claim(const QString& id, int index)
{
    QString candidate = id.trimmed();
    QString folded = candidate.toCaseFolded();
    if (candidate.isEmpty() || m_taken.contains(folded)) {
        const QString base = QStringLiteral("%1_%2").arg(m_prefix).arg(index + 1);
        candidate = base;
        folded = candidate.toCaseFolded();
        for (int n = 2; m_taken.contains(folded); ++n) {
            candidate = QStringLiteral("%1_%2").arg(base).arg(n);
            folded = candidate.toCaseFolded();
        }
    }
    m_taken.insert(folded);
    return candidate;
}

// ---- circles

bool isCircleLineData(const Project::LineData& line)
{
    return line.entity_type.trimmed().compare(QLatin1String("CIRCLE"), Qt::CaseInsensitive) == 0 ||
           line.geometry_type.trimmed().compare(QLatin1String("circle"), Qt::CaseInsensitive) == 0;
}

void normalizeManualCircleLineData(Project::LineData& line)
{
    if (isCircleLineData(line) && line.radius > 0.0 && !line.vertices.isEmpty()) {
        line.geometry_type = QStringLiteral("circle");
        line.entity_type = QStringLiteral("CIRCLE");
        line.has_fill = false;
        return;
    }
    if (line.entity_type.trimmed().toUpper() == QLatin1String("CIRCLE")) {
        line.geometry_type = QStringLiteral("circle");
        return;
    }
    const QString source = line.source_type.trimmed();
    if (source != QLatin1String("manual_circle_radius") &&
        source != QLatin1String("manual_circle_diameter"))
        return;
    const qsizetype n = line.vertices.size();
    if (n < 12)
        return;

    // Manual circles drawn by older tools were stored as a ring of points.
    double cx = 0.0;
    double cy = 0.0;
    for (const Vertex& v : std::as_const(line.vertices)) {
        cx += v.pos.x;
        cy += v.pos.y;
    }
    cx /= static_cast<double>(n);
    cy /= static_cast<double>(n);
    double r = 0.0;
    for (const Vertex& v : std::as_const(line.vertices))
        r += std::hypot(v.pos.x - cx, v.pos.y - cy);
    r /= static_cast<double>(n);
    if (!(r > 1e-9))
        return;
    const double tolerance = std::max(0.002 * r, 1e-6);
    for (const Vertex& v : std::as_const(line.vertices)) {
        if (!(std::abs(std::hypot(v.pos.x - cx, v.pos.y - cy) - r) <= tolerance))
            return;
    }

    Vertex centre;
    centre.pos = {cx, cy, line.vertices.first().pos.z};
    centre.id = QStringLiteral("C");
    line.vertices = {centre};
    line.geometry_type = QStringLiteral("circle");
    line.entity_type = QStringLiteral("CIRCLE");
    line.has_fill = false;
    line.radius = r;
}

// ---- CAD entity record

QJsonObject cadLineToJson(const Project::LineData& e)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), e.id);
    QJsonArray vertices;
    for (const Vertex& v : e.vertices)
        vertices.append(vertexToJson(v, kCadVertexRecord));
    o.insert(QLatin1String("vertices"), vertices);
    o.insert(QLatin1String("display_name"), e.display_name);
    o.insert(QLatin1String("layer"), e.layer);
    o.insert(QLatin1String("source_type"), e.source_type);
    const QString geometryType = e.geometry_type.trimmed().toLower();
    o.insert(QLatin1String("geometry_type"),
             geometryType.isEmpty() ? QStringLiteral("polyline") : geometryType);
    if (!isBlank(e.entity_type))
        o.insert(QLatin1String("entity_type"), e.entity_type.trimmed());

    if (e.radius > 0.0)
        o.insert(QLatin1String("radius"), e.radius);
    if (std::abs(e.start_angle) > 1e-12)
        o.insert(QLatin1String("start_angle"), e.start_angle);
    if (std::abs(e.end_angle - 360.0) > 1e-12)
        o.insert(QLatin1String("end_angle"), e.end_angle);
    if (std::abs(e.major_axis_x) > 1e-12 || std::abs(e.major_axis_y) > 1e-12) {
        o.insert(QLatin1String("major_axis_x"), e.major_axis_x);
        o.insert(QLatin1String("major_axis_y"), e.major_axis_y);
    }
    if (std::abs(e.minor_ratio - 1.0) > 1e-12)
        o.insert(QLatin1String("minor_ratio"), e.minor_ratio);

    if (!isBlank(e.point_label))
        o.insert(QLatin1String("point_label"), e.point_label);
    if (!isBlank(e.point_description))
        o.insert(QLatin1String("point_description"), e.point_description);

    if (!(e.name_callout == BaseGeometryCallout::Settings()))
        o.insert(QLatin1String("name_callout"), e.name_callout.toJson());
    if (e.subtipo)
        o.insert(QLatin1String("subtipo"), *e.subtipo);

    o.insert(QLatin1String("is_visible"), e.is_visible);
    if (e.color_aci >= 0)
        o.insert(QLatin1String("color_aci"), e.color_aci);
    if (e.color_r >= 0)
        o.insert(QLatin1String("color_rgb"), QJsonArray{e.color_r, e.color_g, e.color_b});
    if (e.stroke_width > 0.0)
        o.insert(QLatin1String("stroke_width"), e.stroke_width);
    if (e.polyline_width > 0.0)
        o.insert(QLatin1String("polyline_width"), e.polyline_width);
    if (e.linetype_override >= 0)
        o.insert(QLatin1String("linetype_override"), e.linetype_override);
    if (e.linetype_scale_override > 0.0)
        o.insert(QLatin1String("linetype_scale_override"), e.linetype_scale_override);

    if (e.isStreetProjection()) {
        o.insert(QLatin1String("projection_category"),
                 e.projection_category == QLatin1String("first") ? QStringLiteral("first")
                                                                 : QStringLiteral("normal"));
        if (!isBlank(e.projection_street_text))
            o.insert(QLatin1String("projection_street_text"), e.projection_street_text.trimmed());
    }

    if (!e.attr_names.isEmpty() && e.attr_names.size() == e.attr_values.size()) {
        o.insert(QLatin1String("attr_names"), QJsonArray::fromStringList(e.attr_names));
        o.insert(QLatin1String("attr_values"), QJsonArray::fromStringList(e.attr_values));
    }

    if (!e.leader.isEmpty())
        o.insert(QLatin1String("leader"), ModelLeader::data(e));
    if (!e.hatch.isEmpty()) {
        o.insert(QLatin1String("hatch"), e.hatch);
        o.insert(QLatin1String("has_fill"), e.has_fill);
    }
    o.insert(QLatin1String("fill_uses_entity_color"), e.fill_uses_entity_color);
    if (e.has_fill)
        o.insert(QLatin1String("solid_fill"),
                 solidFillJson(e.fill_r, e.fill_g, e.fill_b, e.fill_alpha));
    return o;
}

namespace
{

Project::LineData cadLineWithStoredId(const QJsonObject& record, bool nonCopyingForm)
{
    if (nonCopyingForm) {
        ConstAccess access{record};
        return readCadLine(access);
    }
    CopyingAccess access{record};
    return readCadLine(access);
}

} // namespace

Project::LineData cadLineFromJson(const QJsonObject& record, int index, SectionIdRepair& ids)
{
    Project::LineData e = cadLineWithStoredId(record, true);
    e.id = ids.claim(e.id, index);
    return e;
}

Project::LineData cadLineFromJsonCopying(QJsonObject record, int index, SectionIdRepair& ids)
{
    Project::LineData e = cadLineWithStoredId(record, false);
    e.id = ids.claim(e.id, index);
    return e;
}

void readCadLineArray(Project& project, const QJsonValue& section, bool nonCopyingForm)
{
    const QJsonArray array = section.toArray();
    // The records are read on several threads; the ids are then claimed in array order.
    QList<Project::LineData> lines =
        ParallelWork::mapElements<Project::LineData>(array.size(), [&](qsizetype i) {
            return cadLineWithStoredId(array.at(i).toObject(), nonCopyingForm);
        });
    SectionIdRepair ids(QStringLiteral("CAD_BASE"), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].id = ids.claim(lines[i].id, static_cast<int>(i));
    if (project.lines.isEmpty()) {
        project.lines = std::move(lines);
        return;
    }
    project.lines.reserve(project.lines.size() + lines.size());
    for (Project::LineData& line : lines)
        project.lines.append(std::move(line));
}

// ---- polyline record

QJsonObject polylineToJson(const PolylineData& p)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), p.id);
    o.insert(QLatin1String("display_name"), p.display_name);
    o.insert(QLatin1String("type"), p.type);
    o.insert(QLatin1String("source_type"), p.source_type);
    o.insert(QLatin1String("layer"), p.layer);
    o.insert(QLatin1String("is_visible"), p.is_visible);

    if (p.color_r >= 0 && p.color_g >= 0 && p.color_b >= 0) {
        const QColor color(std::min(p.color_r, 255), std::min(p.color_g, 255),
                           std::min(p.color_b, 255));
        o.insert(QLatin1String("color_hex"), color.name(QColor::HexRgb));
        o.insert(QLatin1String("color_r"), p.color_r);
        o.insert(QLatin1String("color_g"), p.color_g);
        o.insert(QLatin1String("color_b"), p.color_b);
    }

    if (p.stroke_width > 0.0)
        o.insert(QLatin1String("stroke_width"), p.stroke_width);
    if (p.linetype_override >= 0)
        o.insert(QLatin1String("linetype_override"), p.linetype_override);
    if (p.linetype_scale_override > 0.0)
        o.insert(QLatin1String("linetype_scale_override"), p.linetype_scale_override);

    if (p.isStreetProjection()) {
        const bool first =
            p.projection_category == QLatin1String("first") || isFirstCategoryType(p);
        o.insert(QLatin1String("projection_category"),
                 first ? QStringLiteral("first") : QStringLiteral("normal"));
        if (!isBlank(p.projection_street_text))
            o.insert(QLatin1String("projection_street_text"), p.projection_street_text.trimmed());
    }

    if (p.has_fill)
        o.insert(QLatin1String("solid_fill"),
                 solidFillJson(p.fill_r, p.fill_g, p.fill_b, p.fill_alpha));

    o.insert(QLatin1String("points"), vec3ListArray(p.points));
    if (!p.label_offsets.isEmpty())
        o.insert(QLatin1String("label_offsets"), p.label_offsets);
    if (p.bulges.size() == p.points.size() && hasBulgedSide(p.bulges)) {
        o.insert(QLatin1String("bulges"), numberListArray(p.bulges));
    }
    return o;
}

PolylineData polylineFromJson(const QJsonObject& o, int index, SectionIdRepair& ids)
{
    PolylineData p;
    p.id = ids.claim(stringOr(o, QLatin1String("id")), index);
    p.display_name = stringOr(o, QLatin1String("display_name"));
    p.type = stringOr(o, QLatin1String("type"));
    p.source_type = stringOr(o, QLatin1String("source_type"));
    p.layer = canonicalPhysicalLayerName(stringOr(o, QLatin1String("layer")));
    p.is_visible = boolOr(o, QLatin1String("is_visible"), true);

    // The hexadecimal colour wins; the three components are the fallback.
    const QColor hex = QColor::fromString(stringOr(o, QLatin1String("color_hex")));
    if (hex.isValid()) {
        p.color_r = hex.red();
        p.color_g = hex.green();
        p.color_b = hex.blue();
    } else if (o.contains(QLatin1String("color_r")) || o.contains(QLatin1String("color_g")) ||
               o.contains(QLatin1String("color_b"))) {
        const int r = intOr(o, QLatin1String("color_r"), -1);
        const int g = intOr(o, QLatin1String("color_g"), -1);
        const int b = intOr(o, QLatin1String("color_b"), -1);
        if (r >= 0 && g >= 0 && b >= 0) {
            p.color_r = std::min(r, 255);
            p.color_g = std::min(g, 255);
            p.color_b = std::min(b, 255);
        }
    }

    p.stroke_width = numberOr(o, QLatin1String("stroke_width"), 0.0);
    p.linetype_override = intOr(o, QLatin1String("linetype_override"), -1);
    p.linetype_scale_override = numberOr(o, QLatin1String("linetype_scale_override"), 0.0);
    p.projection_category = stringOr(o, QLatin1String("projection_category"));
    p.projection_street_text = stringOr(o, QLatin1String("projection_street_text"));
    p.label_offsets = o.value(QLatin1String("label_offsets")).toObject();
    if (p.isStreetProjection() && isBlank(p.projection_category))
        p.projection_category =
            isFirstCategoryType(p) ? QStringLiteral("first") : QStringLiteral("normal");

    if (o.contains(QLatin1String("solid_fill")))
        readSolidFill(o.value(QLatin1String("solid_fill")), p.has_fill, p.fill_r, p.fill_g,
                      p.fill_b, p.fill_alpha);

    p.points = vec3ListFromArray(o.value(QLatin1String("points")));

    // Bulges count only with one value per point read.
    const QList<double> bulges = numberListFromArray(o.value(QLatin1String("bulges")));
    if (!bulges.isEmpty() && bulges.size() == p.points.size()) {
        p.bulges.reserve(bulges.size());
        for (double b : bulges)
            p.bulges.append(std::isfinite(b) ? b : 0.0);
        if (!hasBulgedSide(p.bulges))
            p.bulges.clear();
    }
    return p;
}

// ---- text record

QJsonObject cadTextToJson(const TextData& t)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), t.id);
    o.insert(QLatin1String("content"), t.content);
    o.insert(QLatin1String("pos"), vec3Array(t.pos));
    o.insert(QLatin1String("height"), t.height);
    o.insert(QLatin1String("width"), t.width);
    o.insert(QLatin1String("width_factor"), t.width_factor);
    o.insert(QLatin1String("line_spacing_factor"), t.line_spacing_factor);
    o.insert(QLatin1String("rotation"), t.rotation);
    o.insert(QLatin1String("font_family"), t.font_family);
    const QString alignment = t.alignment.trimmed();
    o.insert(QLatin1String("alignment"), alignment.isEmpty() ? QStringLiteral("left") : alignment);
    if (t.bold)
        o.insert(QLatin1String("bold"), true);
    if (t.italic)
        o.insert(QLatin1String("italic"), true);
    if (!isBlank(t.color_hex))
        o.insert(QLatin1String("color_hex"), t.color_hex.trimmed());
    o.insert(QLatin1String("source_type"), t.source_type);
    o.insert(QLatin1String("layer"), t.layer);
    o.insert(QLatin1String("is_visible"), t.is_visible);
    if (t.attachment_point != 7)
        o.insert(QLatin1String("attachment_point"), t.attachment_point);
    if (!t.cad_text_data.isEmpty())
        o.insert(QLatin1String("cad_text_data"), t.cad_text_data);
    return o;
}

TextData cadTextFromJson(const QJsonObject& o, int index, SectionIdRepair& ids)
{
    TextData t;
    t.id = ids.claim(stringOr(o, QLatin1String("id")), index);
    t.content = stringOr(o, QLatin1String("content"));
    vec3FromArray(o.value(QLatin1String("pos")), t.pos);
    t.height = numberOr(o, QLatin1String("height"), 2.5);
    t.width = numberOr(o, QLatin1String("width"), 0.0);
    t.width_factor = numberOr(o, QLatin1String("width_factor"), 1.0);
    if (!std::isfinite(t.width_factor) || t.width_factor <= 0.0)
        t.width_factor = 1.0;
    t.line_spacing_factor = numberOr(o, QLatin1String("line_spacing_factor"), 1.0);
    if (!std::isfinite(t.line_spacing_factor) || t.line_spacing_factor < 0.5)
        t.line_spacing_factor = 1.0;
    t.rotation = numberOr(o, QLatin1String("rotation"), 0.0);
    t.font_family = stringOr(o, QLatin1String("font_family"), QStringLiteral("Arial"));
    const QString alignment =
        stringOr(o, QLatin1String("alignment"), QStringLiteral("left")).trimmed().toLower();
    t.alignment = alignment == QLatin1String("center") || alignment == QLatin1String("right")
                      ? alignment
                      : QStringLiteral("left");
    t.bold = boolOr(o, QLatin1String("bold"), false);
    t.italic = boolOr(o, QLatin1String("italic"), false);
    t.color_hex = stringOr(o, QLatin1String("color_hex"));
    t.source_type = stringOr(o, QLatin1String("source_type"), QStringLiteral("manual"));
    t.layer =
        canonicalPhysicalLayerName(stringOr(o, QLatin1String("layer"), QStringLiteral("Textos")));
    t.is_visible = boolOr(o, QLatin1String("is_visible"), true);
    t.attachment_point = intOr(o, QLatin1String("attachment_point"), 7);
    t.cad_text_data = o.value(QLatin1String("cad_text_data")).toObject();
    return t;
}

// ---- sections

void writeCadLineSection(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    doc.insert(kLinesKey, ParallelWork::composeArray(project.lines.size(), [&](qsizetype i) {
                   return cadLineToJson(project.lines.at(i));
               }));
}

void writePolylineSection(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    QJsonArray records;
    for (const PolylineData& polyline : project.polylines)
        records.append(polylineToJson(polyline));
    doc.insert(kPolylinesKey, records);
}

void writeCadTextSection(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    if (project.texts.isEmpty())
        return;
    QJsonArray records;
    for (const TextData& text : project.texts)
        records.append(cadTextToJson(text));
    doc.insert(kTextsKey, records);
}

void readCadLineSection(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    readCadLineArray(project, doc.value(kLinesKey), Project::constJsonLoadEnabled());
}

void readPolylineSection(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    if (!doc.contains(kPolylinesKey))
        return;
    const QJsonArray array = doc.value(kPolylinesKey).toArray();
    project.polylines.reserve(project.polylines.size() + array.size());
    SectionIdRepair ids(QStringLiteral("CAD_POLYLINE"), array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        project.polylines.append(
            polylineFromJson(array.at(i).toObject(), static_cast<int>(i), ids));
}

void readCadTextSection(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    if (!doc.contains(kTextsKey))
        return;
    const QJsonArray array = doc.value(kTextsKey).toArray();
    project.texts.reserve(project.texts.size() + array.size());
    SectionIdRepair ids(QStringLiteral("CAD_TEXT"), array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // A non-object element yields no text but keeps its position for the ids.
        if (!array.at(i).isObject())
            continue;
        project.texts.append(cadTextFromJson(array.at(i).toObject(), static_cast<int>(i), ids));
    }
}

} // namespace Velmo
