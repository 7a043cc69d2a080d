#include "model/Project.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>

namespace Velmo
{

namespace
{

QString trProject(const char* text)
{
    return QCoreApplication::translate("Velmo::Project", text);
}

DimensionStyleData makeDefaultDimensionStyle(bool textOnly)
{
    DimensionStyleData style;
    if (textOnly) {
        style.id = QStringLiteral("dim_text_only_default");
        style.name = trProject("Solo texto");
        style.text_only = true;
        style.suppress_extension_line_1 = true;
        style.suppress_extension_line_2 = true;
        style.suppress_dimension_line_1 = true;
        style.suppress_dimension_line_2 = true;
    } else {
        style.id = QStringLiteral("dim_line_default");
        style.name = trProject("Cota con lineas");
    }
    return style;
}

void normalizeDimensionStyle(DimensionStyleData& style, int index)
{
    style.id = style.id.trimmed();
    style.name = style.name.trimmed();
    if (style.id.isEmpty())
        style.id = QStringLiteral("dim_style_%1").arg(index + 1);
    if (style.name.isEmpty())
        style.name = trProject("Estilo cota %1").arg(index + 1);
    style.text_height = std::isfinite(style.text_height) ? std::max(style.text_height, 0.001) : 2.5;
    auto nonNegative = [](double v, double fallback) {
        return std::isfinite(v) ? std::max(v, 0.0) : fallback;
    };
    style.text_offset = nonNegative(style.text_offset, 0.625);
    style.extension_offset = nonNegative(style.extension_offset, 0.625);
    style.extension_extend = nonNegative(style.extension_extend, 1.25);
    if (!std::isfinite(style.overall_scale) || style.overall_scale <= 0.0)
        style.overall_scale = 1.0;

    normalizeDimensionLinesArrows(style.lines_arrows);
    normalizeDimensionTextUnits(style.text_units);

    if (style.layer.trimmed().isEmpty())
        style.layer = QStringLiteral("COTAS");
    style.layer = canonicalPhysicalLayerName(style.layer);
    const QColor color = QColor::fromString(style.color_hex.trimmed());
    style.color_hex =
        color.isValid() ? color.name(QColor::HexRgb).toUpper() : QStringLiteral("#000000");
    if (style.text_only) {
        style.suppress_extension_line_1 = true;
        style.suppress_extension_line_2 = true;
        style.suppress_dimension_line_1 = true;
        style.suppress_dimension_line_2 = true;
    }
}

bool parseVersion(const QString& text, int& major, int& minor)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QStringList parts = t.split(QLatin1Char('.'));
    bool ok = false;
    auto isDecimal = [](const QString& s) {
        if (s.isEmpty())
            return false;
        for (const QChar c : s)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return true;
    };
    if (!isDecimal(parts.at(0)))
        return false;
    major = parts.at(0).toInt(&ok);
    if (!ok)
        return false;
    minor = 0;
    if (parts.size() > 1) {
        if (!isDecimal(parts.at(1)))
            return false;
        minor = parts.at(1).toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QColor defaultLayerRegistryColor(const QString& name, const QColor& fallback)
{
    if (isMajorTerrainContourLayerName(name))
        return QColor(255, 235, 59);
    if (isMinorTerrainContourLayerName(name))
        return QColor(76, 175, 80);
    return fallback;
}

void seedContourLayerStyle(LayerDef& layer)
{
    const bool major = isMajorTerrainContourLayerName(layer.name);
    const bool minor = isMinorTerrainContourLayerName(layer.name);
    if (!major && !minor)
        return;
    if (!layer.color.isValid())
        layer.color = major ? QColor(255, 235, 59) : QColor(76, 175, 80);
    if (layer.stroke_width <= 0.01)
        layer.stroke_width = major ? 0.4 : 0.15;
}

Project::Project()
{
    ensureDefaultDimensionStyles();
}

void Project::clear()
{
    // Assigning a new project renews the epoch, which tells every cache that this is
    // a different project state.
    *this = Project();
}

void Project::markModified()
{
    modified = true;
    runtime.bumpAll();
}

bool Project::savedVersionIsNewer(const QString& a, const QString& b)
{
    int aMajor = 0, aMinor = 0, bMajor = 0, bMinor = 0;
    if (!parseVersion(a, aMajor, aMinor) || !parseVersion(b, bMajor, bMinor))
        return false;
    if (aMajor != bMajor)
        return aMajor > bMajor;
    return aMinor > bMinor;
}

bool Project::loadedFileIsNewerThanApp() const
{
    return savedVersionIsNewer(loaded_saved_version, currentSavedVersion());
}

Lot* Project::activeLot()
{
    if (activeLotIndex < 0 || activeLotIndex >= lots.size())
        return nullptr;
    return &lots[activeLotIndex];
}

const Lot* Project::activeLot() const
{
    if (activeLotIndex < 0 || activeLotIndex >= lots.size())
        return nullptr;
    return &lots.at(activeLotIndex);
}

int Project::matrixLotIndex() const
{
    for (int i = 0; i < lots.size(); ++i)
        if (lots.at(i).subdivision_role == 1)
            return i;
    return -1;
}

QString Project::stableLotRef(int index) const
{
    if (index < 0 || index >= lots.size())
        return QString();
    const Lot& lot = lots.at(index);
    if (const QString h = lot.handle.trimmed(); !h.isEmpty())
        return QStringLiteral("H:%1").arg(h);
    if (const QString id = lot.id_lote.trimmed(); !id.isEmpty())
        return QStringLiteral("ID:%1").arg(id);
    if (const QString u = lot.uuid.trimmed(); !u.isEmpty())
        return QStringLiteral("UUID:%1").arg(u);
    return QStringLiteral("OBJ:%1").arg(index);
}

int Project::findLotIndexByStableRef(const QString& ref) const
{
    const QString r = ref.trimmed();
    if (r.isEmpty())
        return -1;
    auto same = [&r](const QString& candidate) {
        return candidate.compare(r, Qt::CaseInsensitive) == 0;
    };
    for (int i = 0; i < lots.size(); ++i) {
        const Lot& lot = lots.at(i);
        if (const QString h = lot.handle.trimmed(); !h.isEmpty() && same(QStringLiteral("H:") + h))
            return i;
        if (const QString id = lot.id_lote.trimmed();
            !id.isEmpty() && same(QStringLiteral("ID:") + id))
            return i;
        if (const QString u = lot.uuid.trimmed(); !u.isEmpty() && same(QStringLiteral("UUID:") + u))
            return i;
        const QString n = QString::number(i);
        if (same(QStringLiteral("OBJ:") + n) || same(QStringLiteral("IDX:") + n) ||
            same(QStringLiteral("INDEX:") + n))
            return i;
    }
    return -1;
}

void Project::reorderLots(const QList<int>& order)
{
    if (order.isEmpty())
        return;
    QList<int> newOrder;
    QSet<int> taken;
    for (int i : order) {
        if (i < 0 || i >= lots.size() || taken.contains(i))
            continue;
        taken.insert(i);
        newOrder.append(i);
    }
    for (int i = 0; i < lots.size(); ++i)
        if (!taken.contains(i))
            newOrder.append(i);
    bool identity = true;
    for (int i = 0; i < newOrder.size(); ++i)
        identity = identity && newOrder.at(i) == i;
    if (identity)
        return;

    QList<Lot> reordered;
    reordered.reserve(lots.size());
    int newActive = -1;
    for (int pos = 0; pos < newOrder.size(); ++pos) {
        reordered.append(lots.at(newOrder.at(pos)));
        if (newOrder.at(pos) == activeLotIndex)
            newActive = pos;
    }
    lots = std::move(reordered);
    activeLotIndex = newActive;
    markModified();
}

void Project::normalizeSubdivisionRoles()
{
    // A matrix recorded only in the matrix-lot data (older documents) names its lot by
    // reference; give that lot the matrix role when no lot carries it.
    if (matrixLotIndex() < 0) {
        for (const char* key : {"lote_matriz_ref", "uc_ref"}) {
            const int index =
                findLotIndexByStableRef(datos_lote_matriz.value(QLatin1String(key)).toString());
            if (index >= 0) {
                lots[index].subdivision_role = 1;
                break;
            }
        }
    }
    for (int i = 0; i < lots.size(); ++i) {
        if (lots.at(i).subdivision_role < 0 || lots.at(i).subdivision_role > 3)
            lots[i].subdivision_role = 0;
        if (lots.at(i).subdivision_role == 1 && !lots.at(i).sent_to_background)
            lots[i].sent_to_background = true;
    }
    // Matrix lots, then other background lots, lead the list so that they are painted
    // beneath the lots cut from them.
    QList<int> order;
    for (int i = 0; i < lots.size(); ++i)
        if (lots.at(i).subdivision_role == 1)
            order.append(i);
    for (int i = 0; i < lots.size(); ++i)
        if (lots.at(i).subdivision_role != 1 && lots.at(i).sent_to_background)
            order.append(i);
    bool leading = true;
    for (int pos = 0; pos < order.size(); ++pos)
        leading = leading && order.at(pos) == pos;
    if (!leading) {
        const bool wasModified = modified;
        reorderLots(order);
        modified = wasModified;
    }
}

LayerDef* Project::layerByName(const QString& name)
{
    return const_cast<LayerDef*>(std::as_const(*this).layerByName(name));
}

const LayerDef* Project::layerByName(const QString& name) const
{
    const QString canonical = canonicalPhysicalLayerName(name);
    for (const LayerDef& layer : layers)
        if (layer.name.compare(canonical, Qt::CaseInsensitive) == 0)
            return &layer;
    for (const LayerDef& layer : layers)
        if (canonicalPhysicalLayerName(layer.name).compare(canonical, Qt::CaseInsensitive) == 0)
            return &layer;
    return nullptr;
}

LayerDef* Project::addLayer(const QString& name, const QColor& color)
{
    const QString canonical = canonicalPhysicalLayerName(name);
    if (LayerDef* existing = layerByName(canonical))
        return existing;
    LayerDef layer;
    layer.name = canonical;
    layer.color = color.isValid() ? color : defaultLayerRegistryColor(canonical, QColor(Qt::black));
    seedContourLayerStyle(layer);
    layers.append(layer);
    return &layers.last();
}

void Project::rebuildLayerRegistry()
{
    QStringList used;
    for (const Lot& lot : std::as_const(lots))
        used.append(lot.layer);
    for (const LineData& line : std::as_const(lines))
        used.append(line.layer);
    for (const PolylineData& polyline : std::as_const(polylines))
        used.append(polyline.layer);
    for (const TextData& text : std::as_const(texts))
        used.append(text.layer);
    for (const DimensionData& dimension : std::as_const(dimensions))
        used.append(dimension.layer);
    for (const SurveyPoint& point : std::as_const(survey_points))
        used.append(point.layer);
    for (const SupportPointCallout& callout : std::as_const(support_point_callouts))
        used.append(callout.layer);
    for (const QString& name : std::as_const(used)) {
        if (layerByName(name))
            continue;
        LayerDef* layer = addLayer(name);
        // New contour layers take the project's contour style, not the stock colours.
        if (isMajorTerrainContourLayerName(layer->name)) {
            if (terrain_contour_style.major_color.isValid())
                layer->color = terrain_contour_style.major_color;
            if (terrain_contour_style.major_width > 0.01)
                layer->stroke_width = terrain_contour_style.major_width;
        } else if (isMinorTerrainContourLayerName(layer->name)) {
            if (terrain_contour_style.minor_color.isValid())
                layer->color = terrain_contour_style.minor_color;
            if (terrain_contour_style.minor_width > 0.01)
                layer->stroke_width = terrain_contour_style.minor_width;
        }
    }
}

void Project::rebuildSemanticLayerRegistry()
{
    QList<SemanticLayerState> kept;
    QSet<QString> seen;
    for (SemanticLayerState state : std::as_const(semantic_layers)) {
        state.key = normalizedSemanticLayerKey(state.key);
        if (state.key.isEmpty())
            continue;
        state.host_layer = normalizedSemanticHostLayerName(state.host_layer);
        const QString identity = canonicalPhysicalLayerName(state.host_layer).toCaseFolded() +
                                 QLatin1Char('\n') + state.key;
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        kept.append(state);
    }
    semantic_layers = kept;
}

void Project::ensureDefaultDimensionStyles()
{
    if (dimension_styles.isEmpty()) {
        dimension_styles.append(makeDefaultDimensionStyle(false));
        dimension_styles.append(makeDefaultDimensionStyle(true));
        default_dimension_style_id = dimension_styles.first().id;
    }
    QSet<QString> used;
    for (int i = 0; i < dimension_styles.size(); ++i) {
        DimensionStyleData& style = dimension_styles[i];
        normalizeDimensionStyle(style, i);
        if (used.contains(style.id.toCaseFolded())) {
            int n = 2;
            while (used.contains(QStringLiteral("%1_%2").arg(style.id).arg(n).toCaseFolded()))
                ++n;
            style.id = QStringLiteral("%1_%2").arg(style.id).arg(n);
        }
        used.insert(style.id.toCaseFolded());
    }
    default_dimension_style_id = default_dimension_style_id.trimmed();
    for (const DimensionStyleData& style : std::as_const(dimension_styles))
        if (style.id == default_dimension_style_id)
            return;
    default_dimension_style_id = dimension_styles.first().id;
}

void Project::setSurveyCsvSchemaForLayer(const QString& layer, const SurveyCsvSchema& schema)
{
    if (schema.column_order.isEmpty()) {
        clearSurveyCsvSchemaForLayer(layer);
        return;
    }
    clearSurveyCsvSchemaForLayer(layer);
    survey_csv_schemas_by_layer.insert(canonicalPhysicalLayerName(layer), schema);
}

void Project::clearSurveyCsvSchemaForLayer(const QString& layer)
{
    const QString canonical = canonicalPhysicalLayerName(layer);
    for (auto it = survey_csv_schemas_by_layer.begin(); it != survey_csv_schemas_by_layer.end();) {
        if (canonicalPhysicalLayerName(it.key()).compare(canonical, Qt::CaseInsensitive) == 0)
            it = survey_csv_schemas_by_layer.erase(it);
        else
            ++it;
    }
}

SurveyCsvSchema Project::surveyCsvSchemaForLayer(const QString& layer) const
{
    const QString canonical = canonicalPhysicalLayerName(layer);
    for (auto it = survey_csv_schemas_by_layer.cbegin(); it != survey_csv_schemas_by_layer.cend();
         ++it)
        if (canonicalPhysicalLayerName(it.key()).compare(canonical, Qt::CaseInsensitive) == 0)
            return it.value();
    return SurveyCsvSchema();
}

} // namespace Velmo
