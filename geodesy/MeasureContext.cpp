#include "geodesy/MeasureContext.h"

#include "geodesy/ProjectedCrsTransformService.h"
#include "geodesy/UtmScaleFactors.h"

#include <QCoreApplication>

namespace Velmo
{

MeasureContext MeasureContext::forCoordSystem(const CoordSystemParams& params, MeasureMode mode)
{
    MeasureContext ctx;
    ctx.mode = mode;

    if (params.isLocal()) {
        ctx.unusableReason = QCoreApplication::translate(
            "QObject", "El proyecto está en un sistema local: no hay proyección "
                       "con la que medir sobre el elipsoide.");
        return ctx;
    }

    if (params.projectionFamily() == QLatin1String("TM")) {
        const ProjectedSystemDef* def =
            ProjectedCrsTransformService::findProjectedSystem(params.projected_system_id);
        if (!def) {
            ctx.unusableReason =
                QCoreApplication::translate("QObject",
                                            "El sistema proyectado «%1» no está en el catálogo.")
                    .arg(params.projected_system_id);
            return ctx;
        }
        ctx.projection.a = def->ellipsoid.a;
        ctx.projection.f = def->ellipsoid.f;
        ctx.projection.lat0 = def->tm.lat0;
        ctx.projection.lon0 = def->tm.lon0;
        ctx.projection.k0 = def->tm.k0;
        ctx.projection.falseEasting = def->tm.falseEasting;
        ctx.projection.falseNorthing = def->tm.falseNorthing;
        // Only the name comes from the project's datum; the constants are the entry's.
        Ellipsoid unused;
        QString name;
        if (UtmScaleFactorCalculator::ellipsoidForDatum(params, unused, name, nullptr))
            ctx.ellipsoidName = name;
        else
            ctx.ellipsoidName = def->datumLabel;
    } else {
        if (params.zone < 1 || params.zone > 60) {
            ctx.unusableReason =
                QCoreApplication::translate("QObject", "La zona UTM del proyecto no es válida.");
            return ctx;
        }
        Ellipsoid ellipsoid;
        QString name;
        QString error;
        if (!UtmScaleFactorCalculator::ellipsoidForDatum(params, ellipsoid, name, &error)) {
            ctx.unusableReason = error;
            return ctx;
        }
        const bool north = params.hemisphere.toUpper() == QLatin1Char('N');
        ctx.projection = GeodeticMeasure::utmProjection(ellipsoid, params.zone, north ? 'N' : 'S');
        ctx.ellipsoidName = name;
    }

    ctx.usable = ctx.projection.isValid();
    if (!ctx.usable)
        ctx.unusableReason = QCoreApplication::translate(
            "QObject", "Los parámetros de la proyección del proyecto no son válidos.");
    return ctx;
}

QJsonObject MeasureContext::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("mode"), mode == MeasureMode::Geodesic ? QStringLiteral("geodesic")
                                                                      : QStringLiteral("planar"));
    json.insert(QStringLiteral("usable"), usable);
    json.insert(QStringLiteral("ellipsoid_name"), ellipsoidName);
    json.insert(QStringLiteral("edge_model"),
                edgeModel == GeodeticMeasure::EdgeModel::GeodesicBetweenVertices
                    ? QStringLiteral("geodesic_between_vertices")
                    : QStringLiteral("shape_preserving"));
    if (usable) {
        QJsonObject ellipsoid;
        ellipsoid.insert(QStringLiteral("a"), projection.a);
        ellipsoid.insert(QStringLiteral("f"), projection.f);
        json.insert(QStringLiteral("ellipsoid"), ellipsoid);
        QJsonObject tm;
        tm.insert(QStringLiteral("lat0"), projection.lat0);
        tm.insert(QStringLiteral("lon0"), projection.lon0);
        tm.insert(QStringLiteral("k0"), projection.k0);
        tm.insert(QStringLiteral("false_e"), projection.falseEasting);
        tm.insert(QStringLiteral("false_n"), projection.falseNorthing);
        json.insert(QStringLiteral("tm"), tm);
    } else if (!unusableReason.isEmpty()) {
        json.insert(QStringLiteral("unusable_reason"), unusableReason);
    }
    return json;
}

MeasureContext MeasureContext::fromJson(const QJsonObject& json)
{
    MeasureContext ctx;
    const QString modeText = json.value(QStringLiteral("mode")).toString().trimmed();
    ctx.mode = modeText.compare(QLatin1String("geodesic"), Qt::CaseInsensitive) == 0
                   ? MeasureMode::Geodesic
                   : MeasureMode::Planar;
    ctx.ellipsoidName = json.value(QStringLiteral("ellipsoid_name")).toString();
    ctx.unusableReason = json.value(QStringLiteral("unusable_reason")).toString();
    ctx.edgeModel = json.value(QStringLiteral("edge_model")).toString() ==
                            QLatin1String("geodesic_between_vertices")
                        ? GeodeticMeasure::EdgeModel::GeodesicBetweenVertices
                        : GeodeticMeasure::EdgeModel::ShapePreserving;

    const QJsonValue usableValue = json.value(QStringLiteral("usable"));
    const QJsonObject ellipsoid = json.value(QStringLiteral("ellipsoid")).toObject();
    const QJsonObject tm = json.value(QStringLiteral("tm")).toObject();
    if (usableValue.isBool() && usableValue.toBool() && !ellipsoid.isEmpty() && !tm.isEmpty()) {
        GeodeticMeasure::Projection p;
        p.a = ellipsoid.value(QStringLiteral("a")).toDouble(0.0);
        p.f = ellipsoid.value(QStringLiteral("f")).toDouble(0.0);
        p.lat0 = tm.value(QStringLiteral("lat0")).toDouble(0.0);
        p.lon0 = tm.value(QStringLiteral("lon0")).toDouble(0.0);
        p.k0 = tm.value(QStringLiteral("k0")).toDouble(0.0);
        p.falseEasting = tm.value(QStringLiteral("false_e")).toDouble(0.0);
        p.falseNorthing = tm.value(QStringLiteral("false_n")).toDouble(0.0);
        ctx.projection = p;
        ctx.usable = p.isValid();
    }
    return ctx;
}

} // namespace Velmo
