#include "model/CoordSystemParams.h"
#include "model/Layers.h"
#include "model/ModelRuntimeState.h"
#include "model/Project.h"
#include "model/Uuid.h"

#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <mutex>
#include <thread>

using namespace Velmo;

TEST(Linetypes, EveryWrittenNameReadsBackToItsCode)
{
    for (int code = 0; code <= 7; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(static_cast<int>(cadLinetypeFromString(cadLinetypeToString(code))), code);
    }
    EXPECT_EQ(cadLinetypeToString(-1), QStringLiteral("Continuous"));
    EXPECT_EQ(cadLinetypeToString(8), QStringLiteral("Continuous"));
}

TEST(Linetypes, NamesFromOtherProgramsAndSpanish)
{
    struct Row {
        const char* name;
        const char* text;
        CadLinetype expected;
    };
    const Row rows[] = {
        {"empty", "", CadLinetype::Continuous},
        {"bylayer_any_case", " ByLayer ", CadLinetype::Continuous},
        {"spanish_continua", "Continua", CadLinetype::Continuous},
        {"iso_without_underscore", "ACADISO03W100", CadLinetype::Iso03W100},
        {"upper_dashed_is_dxf_dashed", "DASHED", CadLinetype::Dashed},
        {"camel_dashed_is_iso_dash", "Dashed", CadLinetype::Iso02W100},
        {"lower_dashed", "dashed", CadLinetype::Dashed},
        {"spanish_oculta", "OCULTA", CadLinetype::Hidden},
        {"camel_dashdot", "DashDot", CadLinetype::Iso04W100},
        {"spanish_raya_punto", "raya-punto", CadLinetype::Iso04W100},
        {"spanish_fantasma", "Fantasma", CadLinetype::Iso03W100},
        {"spanish_punto", "punto", CadLinetype::Iso07W100},
        {"spanish_centro", "Centro", CadLinetype::Center},
        // An unknown style stays dashed rather than silently solid.
        {"unknown", "ZIGZAG", CadLinetype::Hidden},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cadLinetypeFromString(QString::fromUtf8(row.text)), row.expected);
    }
}

TEST(Layers, CanonicalPhysicalNames)
{
    struct Row {
        const char* input;
        const char* expected;
    };
    const Row rows[] = {{"", "0"},         {"   ", "0"},         {"0", "0"},  {" sin capa ", "0"},
                        {"SIN CAPA", "0"}, {" Lotes ", "Lotes"}, {"00", "00"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(canonicalPhysicalLayerName(QString::fromUtf8(row.input)),
                  QString::fromUtf8(row.expected));
    }
    EXPECT_EQ(normalizedSemanticHostLayerName(QStringLiteral("")), QStringLiteral("Sin capa"));
    EXPECT_EQ(normalizedSemanticLayerKey(QStringLiteral(" Vertex_Labels ")),
              QStringLiteral("vertex_labels"));
    EXPECT_TRUE(normalizedSemanticLayerKey(QStringLiteral("labels")).isEmpty());
}

TEST(CoordSystem, DefaultsAndDatumLabels)
{
    const CoordSystemParams cs;
    EXPECT_EQ(cs.zone, 18);
    EXPECT_EQ(cs.hemisphere, QLatin1Char('S'));
    EXPECT_FALSE(cs.isLocal());
    EXPECT_EQ(cs.projectionFamily(), QStringLiteral("UTM"));
    EXPECT_EQ(cs.resolvedDatumLabel(), QStringLiteral("WGS 84"));
    EXPECT_EQ(cs.normalizedDatumId(), QStringLiteral("WGS84"));
    EXPECT_EQ(cs.epsgCode(), 32718);

    struct Row {
        const char* label;
        Datum datum;
        const char* resolved;
        const char* id;
    };
    const Row rows[] = {
        {"", Datum::PSAD56, "PSAD 56", "PSAD56"},
        {"wgs-84", Datum::PSAD56, "WGS 84", "WGS84"},
        {" psad 56 ", Datum::WGS84, "PSAD 56", "PSAD56"},
        {"Provisional 1956", Datum::WGS84, "Provisional 1956", "PSAD56"},
        {"SIRGAS", Datum::WGS84, "SIRGAS", "SIRGAS2000"},
        {"MAGNA-SIRGAS 2018", Datum::WGS84, "MAGNA-SIRGAS 2018", "MAGNASIRGAS2018"},
        {"Datum (Local)", Datum::WGS84, "Datum (Local)", "DATUMLOCAL"},
        // Regression: POSGAR 2007 was folded into a bare "POSGAR" that no ellipsoid knows.
        {"POSGAR 2007", Datum::WGS84, "POSGAR 2007", "POSGAR2007"},
        {"posgar07", Datum::WGS84, "posgar07", "POSGAR2007"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        CoordSystemParams c;
        c.datum_label = QString::fromUtf8(row.label);
        c.datum = row.datum;
        EXPECT_EQ(c.resolvedDatumLabel(), QString::fromUtf8(row.resolved));
        EXPECT_EQ(c.normalizedDatumId(), QString::fromUtf8(row.id));
    }
}

TEST(CoordSystem, LocalModeAndDatumConversionScope)
{
    CoordSystemParams cs;
    cs.projected_system_id = QStringLiteral("magna_bogota");
    EXPECT_EQ(cs.projectionFamily(), QStringLiteral("TM"));
    EXPECT_FALSE(cs.canConvertDatum());
    cs.setLocal(true);
    EXPECT_TRUE(cs.projected_system_id.isEmpty());
    EXPECT_EQ(cs.projectionFamily(), QStringLiteral("LOCAL"));
    cs.coordinate_mode = QStringLiteral("  LoCaL ");
    EXPECT_TRUE(cs.isLocal());
    EXPECT_EQ(cs.epsgCode(), 0);
    cs.setLocal(false);
    EXPECT_EQ(cs.coordinate_mode, QStringLiteral("utm"));

    struct Row {
        int zone;
        char hemisphere;
        const char* label;
        bool convertible;
    };
    const Row rows[] = {{17, 'S', "WGS 84", true},  {19, 'n', "PSAD 56", true},
                        {16, 'S', "WGS 84", false}, {20, 'S', "WGS 84", false},
                        {18, 'X', "WGS 84", false}, {18, 'S', "SIRGAS", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1%2 %3")
                         .arg(row.zone)
                         .arg(row.hemisphere)
                         .arg(row.label)
                         .toStdString());
        CoordSystemParams c;
        c.zone = row.zone;
        c.hemisphere = QLatin1Char(row.hemisphere);
        c.datum_label = QString::fromUtf8(row.label);
        EXPECT_EQ(c.canConvertDatum(), row.convertible);
    }
}

TEST(CoordSystem, EpsgRoundTrip)
{
    struct Row {
        int epsg;
        int zone;
        char hemisphere;
        const char* datum;
    };
    const Row rows[] = {{32718, 18, 'S', "WGS84"},
                        {32617, 17, 'N', "WGS84"},
                        {24877, 17, 'S', "PSAD56"},
                        {24879, 19, 'S', "PSAD56"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.epsg);
        CoordSystemParams c;
        c.setLocal(true);
        ASSERT_TRUE(CoordSystemParams::configureFromEpsg(row.epsg, c));
        EXPECT_EQ(c.zone, row.zone);
        EXPECT_EQ(c.hemisphere, QLatin1Char(row.hemisphere));
        EXPECT_EQ(c.normalizedDatumId(), QString::fromUtf8(row.datum));
        EXPECT_FALSE(c.isLocal());
        EXPECT_EQ(c.epsgCode(), row.epsg);
    }
    CoordSystemParams untouched;
    EXPECT_FALSE(CoordSystemParams::configureFromEpsg(4326, untouched));
    EXPECT_EQ(untouched, CoordSystemParams());
}

TEST(RuntimeState, PublishAdvancesTheKindsNamed)
{
    struct Row {
        const char* name;
        ModelChanges changes;
        std::array<int, 5> kinds;
    };
    const Row rows[] = {
        {"nothing", {}, {0, 0, 0, 0, 0}},
        {"lot_geometry", ModelChange::LotGeometry, {1, 0, 0, 1, 0}},
        {"lot_geometry_and_style", ModelChange::LotGeometry | ModelChange::Style, {1, 0, 1, 1, 0}},
        {"style", ModelChange::Style, {0, 0, 1, 0, 0}},
        {"annotation", ModelChange::Annotation, {0, 0, 1, 1, 0}},
        {"background", ModelChange::Background, {0, 0, 0, 0, 1}},
        {"structure", ModelChange::Structure, {1, 1, 1, 1, 1}},
        {"all_with_others", ModelChange::All | ModelChange::Style, {1, 1, 1, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModelRuntimeState state;
        state.publish(row.changes);
        EXPECT_EQ(state.revision(), row.changes ? 1u : 0u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(state.kindRevision(i),
                      static_cast<quint64>(row.kinds[static_cast<size_t>(i)]))
                << "kind " << i;
    }
}

TEST(RuntimeState, CopyIsAnotherInstance)
{
    Project a;
    a.markModified();
    const Project b = a;
    EXPECT_NE(a.runtime.epoch(), b.runtime.epoch());
    EXPECT_EQ(b.runtime.revision(), 0u);
    EXPECT_EQ(a.runtime.revision(), 1u);
    Project c;
    const quint64 before = c.runtime.epoch();
    c.clear();
    EXPECT_NE(c.runtime.epoch(), before);
}

TEST(Uuids, VersionFourUniqueAcrossThreads)
{
    QSet<QUuid> seen;
    std::mutex lock;
    auto draw = [&] {
        QList<QUuid> local;
        for (int i = 0; i < 2000; ++i)
            local.append(fastRandomUuid());
        std::lock_guard<std::mutex> guard(lock);
        for (const QUuid& u : local)
            seen.insert(u);
    };
    std::thread t1(draw), t2(draw);
    t1.join();
    t2.join();
    EXPECT_EQ(seen.size(), 4000);
    const QUuid one = fastRandomUuid();
    EXPECT_EQ(one.version(), QUuid::Random);
    EXPECT_EQ(one.variant(), QUuid::DCE);
    const QString text = uuidText(one);
    EXPECT_EQ(text.size(), 36);
    EXPECT_EQ(text, text.toLower());
}

TEST(Vertex, SegmentLengthOfArcsAndChords)
{
    Vertex a, b;
    b.pos = {3, 4, 0};
    EXPECT_DOUBLE_EQ(a.segmentLengthTo(b), 5.0);
    a.bulge = 1.0; // half circle over a chord of 5: π · 2.5
    EXPECT_NEAR(a.segmentLengthTo(b), M_PI * 2.5, 1e-12);
    a.bulge = 5e-11; // below the straight threshold
    EXPECT_DOUBLE_EQ(a.segmentLengthTo(b), 5.0);
    a.bulge = std::nan(""); // damaged input measures as the chord, never NaN
    EXPECT_DOUBLE_EQ(a.segmentLengthTo(b), 5.0);
}

TEST(ProjectModel, NewProjectDefaults)
{
    const Project p;
    EXPECT_TRUE(p.lots.isEmpty());
    EXPECT_EQ(p.coordSystem, CoordSystemParams());
    EXPECT_FALSE(p.modified);
    EXPECT_EQ(p.activeLotIndex, -1);
    ASSERT_EQ(p.dimension_styles.size(), 2);
    EXPECT_EQ(p.dimension_styles.at(0).id, QStringLiteral("dim_line_default"));
    EXPECT_EQ(p.dimension_styles.at(0).name, QStringLiteral("Cota con lineas"));
    EXPECT_EQ(p.dimension_styles.at(1).id, QStringLiteral("dim_text_only_default"));
    EXPECT_TRUE(p.dimension_styles.at(1).text_only);
    EXPECT_TRUE(p.dimension_styles.at(1).suppress_dimension_line_2);
    EXPECT_EQ(p.default_dimension_style_id, QStringLiteral("dim_line_default"));

    const Lot lot;
    EXPECT_EQ(lot.uuid.size(), 36);
    EXPECT_TRUE(lot.metricsDirty);
    EXPECT_EQ(lot.frente_hacia, QStringLiteral("Norte"));
    EXPECT_EQ(lot.source_type, QStringLiteral("dxf"));
    EXPECT_EQ(lot.fillColor(), QColor(200, 200, 200, 255));
    EXPECT_FALSE(lot.colorOverride().isValid());
    EXPECT_EQ(Project::LineData().stroke_width, 0.15);
    EXPECT_EQ(TextData().layer, QStringLiteral("Textos"));
    EXPECT_EQ(SurveyPoint().layer, QStringLiteral("Puntos CSV"));
    EXPECT_EQ(DimensionData().layer, QStringLiteral("COTAS"));
}

TEST(ProjectModel, DimensionStylesAreRepairedAndMadeUnique)
{
    Project p;
    DimensionStyleData odd;
    odd.id = QStringLiteral(" DIM_LINE_DEFAULT ");
    odd.text_height = 0.0;
    odd.text_offset = -1.0;
    odd.overall_scale = std::nan("");
    odd.color_hex = QStringLiteral("red");
    odd.layer = QStringLiteral(" ");
    DimensionStyleData unnamed;
    unnamed.text_only = true;
    p.dimension_styles.append(odd);
    p.dimension_styles.append(unnamed);
    p.default_dimension_style_id = QStringLiteral("missing");
    p.ensureDefaultDimensionStyles();

    ASSERT_EQ(p.dimension_styles.size(), 4);
    const DimensionStyleData& repaired = p.dimension_styles.at(2);
    EXPECT_EQ(repaired.id, QStringLiteral("DIM_LINE_DEFAULT_2"));
    EXPECT_EQ(repaired.text_height, 0.001);
    EXPECT_EQ(repaired.text_offset, 0.0);
    EXPECT_EQ(repaired.overall_scale, 1.0);
    EXPECT_EQ(repaired.color_hex, QStringLiteral("#FF0000"));
    EXPECT_EQ(repaired.layer, QStringLiteral("COTAS"));
    EXPECT_EQ(p.dimension_styles.at(3).id, QStringLiteral("dim_style_4"));
    EXPECT_EQ(p.dimension_styles.at(3).name, QStringLiteral("Estilo cota 4"));
    EXPECT_TRUE(p.dimension_styles.at(3).suppress_extension_line_1);
    EXPECT_EQ(p.default_dimension_style_id, QStringLiteral("dim_line_default"));
}

TEST(ProjectModel, SavedVersionComparison)
{
    struct Row {
        const char* a;
        const char* b;
        bool newer;
    };
    const Row rows[] = {
        {"1.10", "1.9", true},         {"1.9", "1.10", false},    {"2", "1.99", true},
        {"1.10", "1.10", false},       {"1.10.7", "1.10", false}, {" 1.12 ", "1.10", true},
        {"", "1.10", false},           {"abc", "1.10", false},    {"1.x", "1.0", false},
        {"99999999999", "1.0", false}, {"-1.0", "0.0", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " vs " + row.b);
        EXPECT_EQ(Project::savedVersionIsNewer(QString::fromUtf8(row.a), QString::fromUtf8(row.b)),
                  row.newer);
    }
    Project p;
    EXPECT_FALSE(p.loadedFileIsNewerThanApp());
    p.loaded_saved_version = QStringLiteral("1.12");
    EXPECT_TRUE(p.loadedFileIsNewerThanApp());
    p.acknowledgeSavedAtCurrentVersion();
    EXPECT_FALSE(p.loadedFileIsNewerThanApp());
}

TEST(ProjectModel, StableLotReferences)
{
    Project p;
    Lot withHandle;
    withHandle.handle = QStringLiteral(" 2F ");
    withHandle.id_lote = QStringLiteral("L1");
    Lot withId;
    withId.id_lote = QStringLiteral(" L2 ");
    Lot withUuid;
    withUuid.uuid = QStringLiteral("7e0b2cbc-0d3e-4f43-9a59-1e0b5d8c1a11");
    Lot bare;
    bare.uuid.clear();
    p.lots = {withHandle, withId, withUuid, bare};

    EXPECT_EQ(p.stableLotRef(0), QStringLiteral("H:2F"));
    EXPECT_EQ(p.stableLotRef(1), QStringLiteral("ID:L2"));
    EXPECT_EQ(p.stableLotRef(2), QStringLiteral("UUID:7e0b2cbc-0d3e-4f43-9a59-1e0b5d8c1a11"));
    EXPECT_EQ(p.stableLotRef(3), QStringLiteral("OBJ:3"));
    EXPECT_TRUE(p.stableLotRef(4).isEmpty());
    EXPECT_TRUE(p.stableLotRef(-1).isEmpty());

    EXPECT_EQ(p.findLotIndexByStableRef(QStringLiteral(" h:2f ")), 0);
    EXPECT_EQ(p.findLotIndexByStableRef(QStringLiteral("ID:L1")), 0); // alias of the first lot
    EXPECT_EQ(p.findLotIndexByStableRef(QStringLiteral("INDEX:3")), 3);
    EXPECT_EQ(p.findLotIndexByStableRef(QStringLiteral("ID:L9")), -1);
    EXPECT_EQ(p.findLotIndexByStableRef(QStringLiteral("  ")), -1);
}

TEST(ProjectModel, MatrixAndBackgroundLotsLeadAfterNormalising)
{
    Project p;
    QList<Lot> lots(5);
    for (int i = 0; i < lots.size(); ++i)
        lots[i].display_name = QStringLiteral("L%1").arg(i);
    lots[3].subdivision_role = 1;
    lots[1].sent_to_background = true;
    lots[4].subdivision_role = 7; // out of range
    p.lots = lots;
    p.activeLotIndex = 3;
    p.normalizeSubdivisionRoles();

    QStringList order;
    for (const Lot& lot : p.lots)
        order << lot.display_name;
    EXPECT_EQ(order, (QStringList{"L3", "L1", "L0", "L2", "L4"}));
    EXPECT_TRUE(p.lots.at(0).sent_to_background);
    EXPECT_EQ(p.lots.at(4).subdivision_role, 0);
    EXPECT_EQ(p.activeLotIndex, 0); // still the same lot
    EXPECT_EQ(p.matrixLotIndex(), 0);
    EXPECT_FALSE(p.modified);
}

TEST(ProjectModel, MatrixNamedOnlyByTheMatrixData)
{
    Project p;
    p.lots = QList<Lot>(3);
    p.lots[2].id_lote = QStringLiteral("M-1");
    p.datos_lote_matriz.insert(QStringLiteral("lote_matriz_ref"), QStringLiteral("ID:M-1"));
    p.normalizeSubdivisionRoles();
    EXPECT_EQ(p.lots.at(0).id_lote, QStringLiteral("M-1"));
    EXPECT_EQ(p.lots.at(0).subdivision_role, 1);
}

TEST(ProjectModel, LayerRegistry)
{
    Project p;
    Lot lot;
    lot.layer = QStringLiteral("Lotes");
    p.lots.append(lot);
    Project::LineData line;
    line.layer = QStringLiteral("curvas_indice");
    p.lines.append(line);
    TextData text; // "Textos"
    p.texts.append(text);
    p.support_point_callouts.append(SupportPointCallout()); // "Puntos de apoyo"
    p.terrain_contour_style.major_color = QColor(200, 100, 0);
    p.terrain_contour_style.major_width = 0.6;
    LayerDef lotes;
    lotes.name = QStringLiteral("LOTES");
    lotes.color = QColor(Qt::red);
    p.layers.append(lotes);
    p.rebuildLayerRegistry();

    ASSERT_EQ(p.layers.size(), 4);
    EXPECT_EQ(p.layerByName(QStringLiteral("lotes"))->color, QColor(Qt::red));
    EXPECT_NE(p.layerByName(QStringLiteral("Puntos de apoyo")), nullptr);
    const LayerDef* contour = p.layerByName(QStringLiteral("CURVAS_INDICE"));
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(contour->color, QColor(200, 100, 0)); // the project's contour style
    EXPECT_DOUBLE_EQ(contour->stroke_width, 0.6);
    EXPECT_NE(p.layerByName(QStringLiteral(" Textos ")), nullptr);
    EXPECT_EQ(p.layerByName(QStringLiteral("nada")), nullptr);

    LayerDef* again = p.addLayer(QStringLiteral(" textos "), QColor(Qt::blue));
    EXPECT_EQ(again->name, QStringLiteral("Textos"));
    EXPECT_EQ(p.layers.size(), 4);
}

TEST(ProjectModel, SemanticLayerRegistryDropsUnknownAndDuplicates)
{
    auto state = [](const char* host, const char* key, QColor color) {
        SemanticLayerState s;
        s.host_layer = QString::fromUtf8(host);
        s.key = QString::fromUtf8(key);
        s.color = color;
        return s;
    };
    Project p;
    p.semantic_layers = {
        state("Lotes", "Vertex_Labels", QColor(Qt::red)),
        state(" lotes ", "vertex_labels", QColor(Qt::blue)),
        state("Lotes", "bogus", QColor()),
        state("", "area_labels", QColor()),
    };
    p.rebuildSemanticLayerRegistry();
    ASSERT_EQ(p.semantic_layers.size(), 2);
    EXPECT_EQ(p.semantic_layers.at(0).key, QStringLiteral("vertex_labels"));
    EXPECT_EQ(p.semantic_layers.at(0).color, QColor(Qt::red));
    EXPECT_EQ(p.semantic_layers.at(1).host_layer, QStringLiteral("Sin capa"));
}

TEST(ProjectModel, SurveyCsvSchemasByLayer)
{
    Project p;
    SurveyCsvSchema schema;
    schema.column_order = {QStringLiteral("id"), QStringLiteral("este")};
    p.setSurveyCsvSchemaForLayer(QStringLiteral(" Sin Capa "), schema);
    EXPECT_EQ(p.survey_csv_schemas_by_layer.keys(), QStringList{QStringLiteral("0")});
    EXPECT_EQ(p.surveyCsvSchemaForLayer(QString()), schema);
    p.setSurveyCsvSchemaForLayer(QStringLiteral("0"), SurveyCsvSchema());
    EXPECT_TRUE(p.survey_csv_schemas_by_layer.isEmpty());
    EXPECT_EQ(p.surveyCsvSchemaForLayer(QStringLiteral("0")).delimiter, QLatin1Char(','));
}

TEST(Vec3, NormalizeGivesAUnitVectorOrZero)
{
    const struct {
        Vec3 in;
        Vec3 out;
    } cases[] = {
        {{3, 4, 0}, {0.6, 0.8, 0}}, {{0, 0, -2}, {0, 0, -1}},          {{1e-13, 0, 0}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},     {{std::nan(""), 1, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 n = c.in.normalize();
        EXPECT_NEAR(n.x, c.out.x, 1e-15);
        EXPECT_NEAR(n.y, c.out.y, 1e-15);
        EXPECT_NEAR(n.z, c.out.z, 1e-15);
    }
}
