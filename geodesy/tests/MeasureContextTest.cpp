#include "geodesy/MeasureContext.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

using GeodeticMeasure::EdgeModel;
using GeodeticMeasure::Projection;

const char* const kLocalReason = "El proyecto está en un sistema local: no hay proyección con la "
                                 "que medir sobre el elipsoide.";
const char* const kZoneReason = "La zona UTM del proyecto no es válida.";

CoordSystemParams coordSystem(int zone, QChar hemisphere, const QString& datumLabel = QString(),
                              const QString& mode = QStringLiteral("utm"),
                              const QString& projectedId = QString())
{
    CoordSystemParams p;
    p.zone = zone;
    p.hemisphere = hemisphere;
    p.datum_label = datumLabel;
    p.coordinate_mode = mode;
    p.projected_system_id = projectedId;
    return p;
}

std::string json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

TEST(MeasureContextBuild, FromCoordinateSystems)
{
    const Projection utm18S =
        GeodeticMeasure::utmProjection(CoordinateSystem::wgs84Ellipsoid(), 18, 'S');
    const Projection utm18N =
        GeodeticMeasure::utmProjection(CoordinateSystem::wgs84Ellipsoid(), 18, 'N');
    const Projection utm60S =
        GeodeticMeasure::utmProjection(CoordinateSystem::wgs84Ellipsoid(), 60, 'S');
    const Projection psad18S =
        GeodeticMeasure::utmProjection(CoordinateSystem::intl1924Ellipsoid(), 18, 'S');
    const Projection ctm12{6378137.0, 1.0 / 298.257222101, 4.0,      -73.0,
                           0.9992,    5000000.0,           2000000.0};
    const QChar s = QLatin1Char('S');

    const struct {
        const char* name;
        CoordSystemParams params;
        bool usable;
        QString reason;
        QString ellipsoidName;
        Projection projection;
    } rows[] = {
        {"padded_upper_case_local",
         coordSystem(18, s, {}, QStringLiteral(" LOCAL ")),
         false,
         QString::fromUtf8(kLocalReason),
         {},
         Projection{}},
        {"empty_mode_is_utm", coordSystem(18, s, {}, QString()), true, {}, "WGS 84", utm18S},
        {"zone_0", coordSystem(0, s), false, kZoneReason, {}, Projection{}},
        {"zone_61", coordSystem(61, s), false, kZoneReason, {}, Projection{}},
        {"zone_60", coordSystem(60, s), true, {}, "WGS 84", utm60S},
        {"lower_case_s_is_south", coordSystem(18, QLatin1Char('s')), true, {}, "WGS 84", utm18S},
        {"letter_x_is_south", coordSystem(18, QLatin1Char('x')), true, {}, "WGS 84", utm18S},
        {"empty_letter_is_south", coordSystem(18, QChar()), true, {}, "WGS 84", utm18S},
        {"lower_case_n_is_north", coordSystem(18, QLatin1Char('n')), true, {}, "WGS 84", utm18N},
        {"psad56_on_international_1924",
         coordSystem(18, s, QStringLiteral("PSAD 56")),
         true,
         {},
         "International 1924",
         psad18S},
        {"datum_without_ellipsoid",
         coordSystem(18, s, QStringLiteral("ED50")),
         false,
         "No hay un elipsoide configurado para el datum ED50.",
         {},
         Projection{}},
        {"unknown_projected_system_whatever_the_zone",
         coordSystem(0, s, {}, QStringLiteral("utm"), QStringLiteral("XX-NADA")),
         false,
         QString::fromUtf8("El sistema proyectado «XX-NADA» no está en el catálogo."),
         {},
         Projection{}},
        {"projected_id_is_case_sensitive",
         coordSystem(18, s, {}, QStringLiteral("utm"), QStringLiteral("co-ctm12")),
         false,
         QString::fromUtf8("El sistema proyectado «co-ctm12» no está en el catálogo."),
         {},
         Projection{}},
        {"ctm12_named_by_project_datum",
         coordSystem(18, s, QStringLiteral("MAGNA-SIRGAS 2018"), QStringLiteral("utm"),
                     QStringLiteral("CO-CTM12")),
         true,
         {},
         "GRS 1980",
         ctm12},
        {"ctm12_unknown_project_datum_uses_entry_label",
         coordSystem(18, s, QStringLiteral("ED50"), QStringLiteral("utm"),
                     QStringLiteral("CO-CTM12")),
         true,
         {},
         "MAGNA-SIRGAS 2018",
         ctm12},
    };
    for (const auto& row : rows) {
        for (const MeasureMode mode : {MeasureMode::Planar, MeasureMode::Geodesic}) {
            SCOPED_TRACE(testing::Message() << row.name << " mode " << static_cast<int>(mode));
            const MeasureContext ctx = MeasureContext::forCoordSystem(row.params, mode);
            EXPECT_EQ(ctx.mode, mode);
            EXPECT_EQ(ctx.usable, row.usable);
            EXPECT_EQ(ctx.unusableReason, row.reason);
            EXPECT_EQ(ctx.ellipsoidName, row.ellipsoidName);
            EXPECT_EQ(ctx.projection, row.projection);
            EXPECT_EQ(ctx.edgeModel, EdgeModel::ShapePreserving);
            EXPECT_EQ(ctx.isGeodesic(), row.usable && mode == MeasureMode::Geodesic);
        }
    }
}

TEST(MeasureContextJson, WrittenObjects)
{
    MeasureContext usable =
        MeasureContext::forCoordSystem(coordSystem(18, QLatin1Char('S')), MeasureMode::Geodesic);
    const QJsonObject usableExpected{
        {"mode", "geodesic"},
        {"usable", true},
        {"ellipsoid_name", "WGS 84"},
        {"edge_model", "shape_preserving"},
        {"ellipsoid", QJsonObject{{"a", 6378137.0}, {"f", 1.0 / 298.257223563}}},
        {"tm", QJsonObject{{"lat0", 0.0},
                           {"lon0", -75.0},
                           {"k0", 0.9996},
                           {"false_e", 500000.0},
                           {"false_n", 10000000.0}}},
    };
    EXPECT_EQ(json(usable.toJson()), json(usableExpected));

    MeasureContext local = MeasureContext::forCoordSystem(
        coordSystem(18, QLatin1Char('S'), {}, QStringLiteral("local")), MeasureMode::Planar);
    const QJsonObject localExpected{
        {"mode", "planar"},
        {"usable", false},
        {"ellipsoid_name", ""},
        {"edge_model", "shape_preserving"},
        {"unusable_reason", QString::fromUtf8(kLocalReason)},
    };
    EXPECT_EQ(json(local.toJson()), json(localExpected));

    MeasureContext plain;
    plain.edgeModel = EdgeModel::GeodesicBetweenVertices;
    const QJsonObject plainExpected{
        {"mode", "planar"},
        {"usable", false},
        {"ellipsoid_name", ""},
        {"edge_model", "geodesic_between_vertices"},
    };
    EXPECT_EQ(json(plain.toJson()), json(plainExpected));
}

TEST(MeasureContextJson, RoundTrips)
{
    MeasureContext between = MeasureContext::forCoordSystem(
        coordSystem(19, QLatin1Char('S'), QStringLiteral("PSAD 56")), MeasureMode::Geodesic);
    between.edgeModel = EdgeModel::GeodesicBetweenVertices;
    const MeasureContext rows[] = {
        MeasureContext::forCoordSystem(coordSystem(18, QLatin1Char('S')), MeasureMode::Geodesic),
        MeasureContext::forCoordSystem(coordSystem(17, QLatin1Char('N')), MeasureMode::Planar),
        between,
        MeasureContext::forCoordSystem(coordSystem(18, QLatin1Char('S'), {}, {}, "CO-CTM12"),
                                       MeasureMode::Geodesic),
        MeasureContext::forCoordSystem(coordSystem(18, QLatin1Char('S'), {}, "local"),
                                       MeasureMode::Geodesic),
        MeasureContext::forCoordSystem(coordSystem(0, QLatin1Char('S')), MeasureMode::Planar),
        MeasureContext{},
    };
    for (const MeasureContext& ctx : rows) {
        SCOPED_TRACE(json(ctx.toJson()));
        const MeasureContext back = MeasureContext::fromJson(ctx.toJson());
        EXPECT_EQ(back.mode, ctx.mode);
        EXPECT_EQ(back.usable, ctx.usable);
        EXPECT_EQ(back.ellipsoidName, ctx.ellipsoidName);
        EXPECT_EQ(back.unusableReason, ctx.unusableReason);
        EXPECT_EQ(back.edgeModel, ctx.edgeModel);
        // An unusable context does not carry its projection.
        EXPECT_EQ(back.projection, ctx.usable ? ctx.projection : Projection{});
        EXPECT_EQ(json(back.toJson()), json(ctx.toJson()));
    }
}

TEST(MeasureContextJson, ReadingEdgeCases)
{
    const QJsonObject tm{{"lat0", 0.0},
                         {"lon0", -75.0},
                         {"k0", 0.9996},
                         {"false_e", 500000.0},
                         {"false_n", 10000000.0}};
    const QJsonObject tmWithoutK0{
        {"lat0", 0.0}, {"lon0", -75.0}, {"false_e", 500000.0}, {"false_n", 10000000.0}};
    const QJsonObject ellipsoid{{"a", 6378137.0}, {"f", 1.0 / 298.257223563}};

    const struct {
        const char* name;
        QJsonObject in;
        MeasureMode mode;
        bool usable;
        double k0;
        EdgeModel edge;
        QString reason;
    } rows[] = {
        {"empty_object_is_default",
         QJsonObject{},
         MeasureMode::Planar,
         false,
         1.0,
         EdgeModel::ShapePreserving,
         {}},
        {"mode_trimmed_any_case",
         QJsonObject{{"mode", " GeoDesic "}},
         MeasureMode::Geodesic,
         false,
         1.0,
         EdgeModel::ShapePreserving,
         {}},
        {"usable_without_tm_keeps_reason",
         QJsonObject{{"mode", "geodesic"},
                     {"usable", true},
                     {"ellipsoid", ellipsoid},
                     {"unusable_reason", "motivo"}},
         MeasureMode::Geodesic, false, 1.0, EdgeModel::ShapePreserving, "motivo"},
        {"tm_without_k0_reads_zero",
         QJsonObject{{"usable", true}, {"ellipsoid", ellipsoid}, {"tm", tmWithoutK0}},
         MeasureMode::Planar,
         false,
         0.0,
         EdgeModel::ShapePreserving,
         {}},
        {"usable_must_be_json_true",
         QJsonObject{{"usable", "true"}, {"ellipsoid", ellipsoid}, {"tm", tm}},
         MeasureMode::Planar,
         false,
         1.0,
         EdgeModel::ShapePreserving,
         {}},
        {"complete_usable",
         QJsonObject{{"usable", true},
                     {"ellipsoid", ellipsoid},
                     {"tm", tm},
                     {"edge_model", "geodesic_between_vertices"}},
         MeasureMode::Planar,
         true,
         0.9996,
         EdgeModel::GeodesicBetweenVertices,
         {}},
        {"edge_model_is_case_sensitive",
         QJsonObject{{"edge_model", "Geodesic_Between_Vertices"}},
         MeasureMode::Planar,
         false,
         1.0,
         EdgeModel::ShapePreserving,
         {}},
        {"edge_model_is_not_trimmed",
         QJsonObject{{"edge_model", " geodesic_between_vertices"}},
         MeasureMode::Planar,
         false,
         1.0,
         EdgeModel::ShapePreserving,
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MeasureContext ctx = MeasureContext::fromJson(row.in);
        EXPECT_EQ(ctx.mode, row.mode);
        EXPECT_EQ(ctx.usable, row.usable);
        EXPECT_EQ(ctx.projection.k0, row.k0);
        EXPECT_EQ(ctx.edgeModel, row.edge);
        EXPECT_EQ(ctx.unusableReason, row.reason);
        EXPECT_TRUE(!ctx.usable || ctx.projection.isValid());
    }
}

} // namespace
} // namespace Velmo
