#include "geodesy/DatumConversionEngine.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace Velmo
{
namespace
{

using Source = DatumDelta::Source;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Shifts computed through our projection series against PROJ's exact one.
constexpr double kShiftTolM = 5e-4;

CoordSystemParams utmSystem(int zone, char hemisphere, const char* datumLabel)
{
    CoordSystemParams s;
    s.zone = zone;
    s.hemisphere = QLatin1Char(hemisphere);
    s.datum_label = QString::fromUtf8(datumLabel);
    return s;
}

DatumPivot validPivot()
{
    DatumPivot p;
    p.lotUuid = QStringLiteral("5f0c9d1e-2b7a-4c51-9a43-0d3c2e1f8a77");
    p.vertexId = QStringLiteral("P3");
    p.lotDisplayName = QStringLiteral("Lote 12");
    p.refE = 278000.0;
    p.refN = 8667000.0;
    p.targetE = 278221.25;
    p.targetN = 8667368.5;
    p.fromDatum = QStringLiteral("WGS84");
    p.toDatum = QStringLiteral("PSAD56");
    p.zone = 18;
    p.hemisphere = QLatin1Char('S');
    return p;
}

// A square of four vertices centred on (e, n).
QList<Vec3> squareAround(double e, double n)
{
    return {{e - 100.0, n - 50.0, 3.0},
            {e + 100.0, n - 50.0, 9.0},
            {e + 100.0, n + 50.0, 1.0},
            {e - 100.0, n + 50.0, 7.0}};
}

TEST(DatumTokens, NormaliseLabelAndAlternative)
{
    struct Row {
        const char* name;
        const char* input;
        const char* token;
        const char* label;
        const char* alternative;
    } rows[] = {
        {"psad_with_hyphen_and_blanks", "  psad-56 ", "PSAD56", "PSAD 56", "WGS84"},
        {"provisional_1956_underscore", "Provisional_1956", "PSAD56", "PSAD 56", "WGS84"},
        {"provisional_1956_hyphen", "provisional-1956", "PSAD56", "PSAD 56", "WGS84"},
        {"wgs_label", "WGS 84", "WGS84", "WGS 84", "PSAD56"},
        {"other_datum_label_kept_trimmed", "  Sirgas 2000 ", "SIRGAS2000", "Sirgas 2000", ""},
        {"other_datum_token_has_no_alternative", "SIRGAS2000", "SIRGAS2000", "SIRGAS2000", ""},
        {"empty", "", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString input = QString::fromUtf8(row.input);
        EXPECT_EQ(normalizedDatumToken(input).toStdString(), row.token);
        EXPECT_EQ(datumDisplayLabelForToken(input).toStdString(), row.label);
        EXPECT_EQ(alternativeDatumTokenFor(input).toStdString(), row.alternative);
    }
    EXPECT_EQ(datumTokenFor(Datum::PSAD56), QStringLiteral("PSAD56"));
    EXPECT_EQ(datumTokenFor(Datum::WGS84), QStringLiteral("WGS84"));
    EXPECT_EQ(datumTokenFor(utmSystem(18, 'S', "Provisional 1956")), QStringLiteral("PSAD56"));
}

struct ResolveRow {
    const char* name;
    CoordSystemParams system;
    QList<Vec3> vertices;
    std::optional<DatumPivot> pivot;
    double storedE, storedN;
    // expected
    bool available;
    Source source;
    double deltaE, deltaN; // m
    double pivotE, pivotN;
    const char* toDatum;
    const char* toLabel;
    const char* reason;
};

std::vector<ResolveRow> resolveRows()
{
    CoordSystemParams local = utmSystem(18, 'S', "WGS 84");
    local.setLocal(true);
    CoordSystemParams projected = utmSystem(18, 'S', "WGS 84");
    projected.projected_system_id = QStringLiteral("PE_LTM_LIMA");
    DatumPivot pivotZone17 = validPivot();
    pivotZone17.zone = 17;
    DatumPivot pivotOffRange = validPivot();
    pivotOffRange.refE = 159999.99;
    CoordSystemParams psad19;
    psad19.zone = 19;
    psad19.datum = Datum::PSAD56; // blank label: the datum code decides

    // Expected shifts from PROJ (see DatumShiftTest for the command), e.g. zone 18:
    //   500000 8500000 -> 500224.113819 8500365.838568
    //   520000 9400000 (zone 17) -> 520248.313551 9400373.882547
    //   300000 8300000 (zone 19) -> 300194.821577 8300368.533962, read backwards for a
    //   PSAD 56 project centred on the PSAD point.
    return {
        {"local_system",
         local,
         {},
         std::nullopt,
         0,
         0,
         false,
         Source::None,
         0,
         0,
         0,
         0,
         "PSAD56",
         "PSAD 56",
         "Sistema local: no hay datum alterno"},
        {"projected_system",
         projected,
         {},
         std::nullopt,
         0,
         0,
         false,
         Source::None,
         0,
         0,
         0,
         0,
         "",
         "",
         "El sistema proyectado PE_LTM_LIMA no usa la conversión UTM WGS 84 ↔ PSAD 56"},
        {"zone_outside_peru",
         utmSystem(20, 'S', "WGS 84"),
         {},
         std::nullopt,
         0,
         0,
         false,
         Source::None,
         0,
         0,
         0,
         0,
         "",
         "",
         "La conversión WGS 84 ↔ PSAD 56 solo está disponible en zonas UTM 17, 18 y 19 (zona "
         "actual: 20)"},
        {"other_datum_outside_peru_zones",
         utmSystem(20, 'S', "SIRGAS 2000"),
         {},
         std::nullopt,
         0,
         0,
         false,
         Source::None,
         0,
         0,
         0,
         0,
         "",
         "",
         "La conversión WGS 84 ↔ PSAD 56 solo está disponible en zonas UTM 17, 18 y 19 (zona "
         "actual: 20)"},
        {"other_datum_in_zone_18",
         utmSystem(18, 'S', " SIRGAS 2000 "),
         {},
         std::nullopt,
         0,
         0,
         false,
         Source::None,
         0,
         0,
         0,
         0,
         "",
         "",
         "Datum SIRGAS 2000 sin conversión disponible"},
        {"bad_hemisphere_before_zone",
         utmSystem(25, 'x', "WGS 84"),
         {},
         std::nullopt,
         0,
         0,
         false,
         Source::None,
         0,
         0,
         0,
         0,
         "",
         "",
         "Hemisferio UTM inválido: x"},
        {"stored_shift_not_finite",
         utmSystem(18, 'S', "WGS 84"),
         {},
         std::nullopt,
         kNan,
         0,
         false,
         Source::None,
         0,
         0,
         0,
         0,
         "PSAD56",
         "PSAD 56",
         "El delta de conversión guardado contiene valores no finitos"},
        {"stored_shift_wins_over_pivot",
         utmSystem(18, 'S', "WGS 84"),
         {},
         validPivot(),
         1.5,
         -2.0,
         true,
         Source::Stored,
         -1.5,
         2.0,
         0,
         0,
         "PSAD56",
         "PSAD 56",
         "El proyecto ya fue convertido; el pivote manual no se usa (el alterno es la inversa "
         "exacta de esa conversión)"},
        {"stored_shift_without_pivot",
         utmSystem(18, 'S', "WGS 84"),
         {},
         std::nullopt,
         0.0,
         3e-9,
         true,
         Source::Stored,
         0.0,
         -3e-9,
         0,
         0,
         "PSAD56",
         "PSAD 56",
         ""},
        {"tiny_stored_shift_is_no_conversion",
         utmSystem(18, 'S', "WGS 84"),
         {},
         std::nullopt,
         5e-10,
         0,
         true,
         Source::Helmert,
         224.113819,
         365.838568,
         500000,
         8500000,
         "PSAD56",
         "PSAD 56",
         ""},
        {"manual_pivot_applies", utmSystem(18, 'S', "WGS84"), squareAround(500000, 8500000),
         validPivot(), 0, 0, true, Source::Manual, 221.25, 368.5, 278000, 8667000, "PSAD56",
         "PSAD 56", ""},
        {"pivot_of_other_zone_falls_back_to_helmert",
         utmSystem(18, 's', "WGS 84"),
         {},
         pivotZone17,
         0,
         0,
         true,
         Source::Helmert,
         224.113819,
         365.838568,
         500000,
         8500000,
         "PSAD56",
         "PSAD 56",
         "El pivote manual fue definido para WGS 84 zona 17 S y el proyecto está en WGS 84 zona 18 "
         "S: se usa Helmert"},
        {"invalid_pivot_ignored_silently",
         utmSystem(18, 'S', "WGS 84"),
         {},
         pivotOffRange,
         0,
         0,
         true,
         Source::Helmert,
         224.113819,
         365.838568,
         500000,
         8500000,
         "PSAD56",
         "PSAD 56",
         ""},
        {"helmert_at_vertex_centroid_zone17", utmSystem(17, 'S', "WGS 84"),
         squareAround(520000, 9400000), std::nullopt, 0, 0, true, Source::Helmert, 248.313551,
         373.882547, 520000, 9400000, "PSAD56", "PSAD 56", ""},
        {"psad_project_shifts_towards_wgs", psad19, squareAround(300194.821577, 8300368.533962),
         std::nullopt, 0, 0, true, Source::Helmert, -194.821577, -368.533962, 300194.821577,
         8300368.533962, "WGS84", "WGS 84", ""},
        {"non_finite_vertex",
         utmSystem(18, 'S', "WGS 84"),
         {{500000, 8500000, 0}, {kInf, 8500000, 0}},
         pivotZone17,
         0,
         0,
         false,
         Source::None,
         0,
         0,
         0,
         0,
         "PSAD56",
         "PSAD 56",
         "No se pudo resolver el datum alterno: hay vértices con coordenadas no finitas"},
    };
}

TEST(ResolveDatumDelta, ChoosesTheShiftOrSaysWhy)
{
    for (const ResolveRow& row : resolveRows()) {
        SCOPED_TRACE(row.name);
        const DatumDelta d =
            resolveDatumDelta(row.system, row.vertices, row.pivot, row.storedE, row.storedN);
        EXPECT_EQ(d.available, row.available);
        EXPECT_EQ(d.source, row.source);
        EXPECT_NEAR(d.deltaE, row.deltaE, kShiftTolM);
        EXPECT_NEAR(d.deltaN, row.deltaN, kShiftTolM);
        EXPECT_NEAR(d.pivotE, row.pivotE, 1e-6);
        EXPECT_NEAR(d.pivotN, row.pivotN, 1e-6);
        EXPECT_EQ(d.fromDatum, datumTokenFor(row.system));
        EXPECT_EQ(d.toDatum.toStdString(), row.toDatum);
        EXPECT_EQ(d.toLabel.toStdString(), row.toLabel);
        EXPECT_EQ(d.reason.toStdString(), row.reason);
        if (row.source == Source::Manual) {
            EXPECT_EQ(d.pivotLot, QStringLiteral("Lote 12"));
            EXPECT_EQ(d.pivotVertex, QStringLiteral("P3"));
        } else {
            EXPECT_TRUE(d.pivotLot.isEmpty());
        }
    }
}

TEST(HelmertDeltaAtPoint, ShiftOrRefusal)
{
    double de = -7.0;
    double dn = -7.0;
    // Shifts from PROJ's cs2cs (same translation, same hemisphere on both sides). Near
    // the equator the point crosses it, and the shift must still be the few hundred
    // metres of the datum change, not the 10000 km between the two false northings.
    struct Shift {
        const char* name;
        CoordSystemParams system;
        double e, n;
        double deltaE, deltaN;
    } shifts[] = {
        // 520000 9400000 in zone 17 -> 520248.313551 9400373.882547.
        {"zone17_wgs", utmSystem(17, 'S', "WGS 84"), 520000, 9400000, 248.313551, 373.882547},
        // 500000 9999900 in zone 18 -> 500224.110635 10000278.848829.
        {"wgs_south_lands_north", utmSystem(18, 'S', "WGS 84"), 500000, 9999900, 224.110635,
         378.848829},
        {"psad_north_lands_south", utmSystem(18, 'S', "PSAD 56"), 500224.110635, 10000278.848829,
         -224.110635, -378.848829},
        {"psad_north_convention_lands_south", utmSystem(18, 'N', "PSAD 56"), 500224.110635,
         278.848829, -224.110635, -378.848829},
    };
    for (const Shift& row : shifts) {
        SCOPED_TRACE(row.name);
        de = dn = -7.0;
        ASSERT_TRUE(helmertDeltaAtPoint(row.system, row.e, row.n, &de, &dn));
        EXPECT_NEAR(de, row.deltaE, kShiftTolM);
        EXPECT_NEAR(dn, row.deltaN, kShiftTolM);
    }

    struct Row {
        const char* name;
        CoordSystemParams system;
        double e, n;
    } refusals[] = {
        {"zone_20", utmSystem(20, 'S', "WGS 84"), 500000, 8500000},
        {"other_datum", utmSystem(18, 'S', "SIRGAS 2000"), 500000, 8500000},
        {"nan_easting", utmSystem(18, 'S', "WGS 84"), kNan, 8500000},
        {"infinite_northing", utmSystem(18, 'S', "WGS 84"), 500000, kInf},
    };
    for (const Row& row : refusals) {
        SCOPED_TRACE(row.name);
        de = dn = -7.0;
        EXPECT_FALSE(helmertDeltaAtPoint(row.system, row.e, row.n, &de, &dn));
        EXPECT_EQ(de, -7.0);
        EXPECT_EQ(dn, -7.0);
    }
    EXPECT_FALSE(helmertDeltaAtPoint(utmSystem(18, 'S', "WGS 84"), 500000, 8500000, nullptr, &dn));
    EXPECT_FALSE(helmertDeltaAtPoint(utmSystem(18, 'S', "WGS 84"), 500000, 8500000, &de, nullptr));
}

TEST(DatumDeltaJson, RoundTripAndRepair)
{
    DatumDelta manual;
    manual.available = true;
    manual.deltaE = 221.25;
    manual.deltaN = 368.5;
    manual.fromDatum = QStringLiteral("WGS84");
    manual.toDatum = QStringLiteral("PSAD56");
    manual.fromLabel = QStringLiteral("WGS 84");
    manual.toLabel = QStringLiteral("PSAD 56");
    manual.source = Source::Manual;
    manual.pivotE = 278000;
    manual.pivotN = 8667000;
    manual.pivotLot = QStringLiteral("Lote 12");
    manual.pivotVertex = QStringLiteral("P3");
    EXPECT_EQ(DatumDelta::fromJson(manual.toJson()), manual);
    EXPECT_FALSE(manual.toJson().contains(QStringLiteral("reason")));

    const QJsonObject written = manual.toJson();
    EXPECT_EQ(written.value(QStringLiteral("source")).toString(), QStringLiteral("manual"));

    struct Row {
        const char* name;
        QJsonObject edit; // keys replaced in the written object
        QStringList remove;
        bool available;
        Source source;
        double deltaE;
        const char* reason;
    } rows[] = {
        {"delta_as_text_is_unavailable",
         {{QStringLiteral("delta_e"), QStringLiteral("221.25")}},
         {},
         false,
         Source::None,
         0.0,
         "Datos de conversión de datum incompletos o inválidos"},
        {"own_reason_is_kept",
         {{QStringLiteral("delta_e"), QStringLiteral("221.25")},
          {QStringLiteral("reason"), QStringLiteral("motivo propio")}},
         {},
         false,
         Source::None,
         0.0,
         "motivo propio"},
        {"missing_delta_is_unavailable",
         {},
         {QStringLiteral("delta_n")},
         false,
         Source::None,
         0.0,
         "Datos de conversión de datum incompletos o inválidos"},
        {"mismatched_tokens",
         {{QStringLiteral("to_datum"), QStringLiteral("WGS84")}},
         {},
         false,
         Source::None,
         0.0,
         "Datos de conversión de datum incompletos o inválidos"},
        {"unknown_source",
         {{QStringLiteral("source"), QStringLiteral("gps")}},
         {},
         false,
         Source::None,
         0.0,
         "Datos de conversión de datum incompletos o inválidos"},
        {"source_id_in_capitals",
         {{QStringLiteral("source"), QStringLiteral(" HELMERT ")}},
         {},
         true,
         Source::Helmert,
         221.25,
         ""},
        {"unavailable_keeps_shift_drops_source",
         {{QStringLiteral("available"), false}},
         {},
         false,
         Source::None,
         221.25,
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject o = written;
        for (auto it = row.edit.begin(); it != row.edit.end(); ++it)
            o.insert(it.key(), it.value());
        for (const QString& key : row.remove)
            o.remove(key);
        const DatumDelta d = DatumDelta::fromJson(o);
        EXPECT_EQ(d.available, row.available);
        EXPECT_EQ(d.source, row.source);
        EXPECT_EQ(d.deltaE, row.deltaE);
        EXPECT_EQ(d.reason.toStdString(), row.reason);
    }

    // Tokens are normalised on reading; missing labels come from the tokens.
    const DatumDelta d = DatumDelta::fromJson(QJsonObject{
        {QStringLiteral("available"), true},
        {QStringLiteral("delta_e"), -224.1},
        {QStringLiteral("delta_n"), -365.8},
        {QStringLiteral("from_datum"), QStringLiteral("psad 56")},
        {QStringLiteral("to_datum"), QStringLiteral("wgs-84")},
        {QStringLiteral("source"), QStringLiteral("stored")},
    });
    EXPECT_TRUE(d.available);
    EXPECT_EQ(d.fromDatum, QStringLiteral("PSAD56"));
    EXPECT_EQ(d.toDatum, QStringLiteral("WGS84"));
    EXPECT_EQ(d.fromLabel, QStringLiteral("PSAD 56"));
    EXPECT_EQ(d.toLabel, QStringLiteral("WGS 84"));
}

TEST(DatumDelta, SourceIdAndDescription)
{
    DatumDelta d;
    d.pivotLot = QStringLiteral("Lote 3");
    d.pivotVertex = QStringLiteral("V2");
    struct Row {
        const char* name;
        Source source;
        const char* reason;
        const char* id;
        const char* description;
    } rows[] = {
        {"manual", Source::Manual, "", "manual", "Pivote manual: Lote 3 · V2"},
        {"helmert", Source::Helmert, "", "helmert",
         "Helmert 3 parámetros en el centroide global del proyecto"},
        {"stored", Source::Stored, "", "stored",
         "Inversa exacta de la conversión aplicada al proyecto"},
        {"none_with_reason", Source::None, "Sistema local: no hay datum alterno", "none",
         "Sistema local: no hay datum alterno"},
        {"none_without_reason", Source::None, "", "none", "Sin datum alterno"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        d.source = row.source;
        d.reason = QString::fromUtf8(row.reason);
        EXPECT_EQ(d.sourceId().toStdString(), row.id);
        EXPECT_EQ(d.sourceDescription().toStdString(), row.description);
    }
}

TEST(DatumPivot, Validity)
{
    struct Row {
        const char* name;
        void (*edit)(DatumPivot&);
        bool valid;
    } rows[] = {
        {"complete", [](DatumPivot&) {}, true},
        {"reverse_direction",
         [](DatumPivot& p) {
             p.fromDatum = QStringLiteral("psad-56");
             p.toDatum = QStringLiteral("WGS 84");
         },
         true},
        {"lower_case_hemisphere", [](DatumPivot& p) { p.hemisphere = QLatin1Char('n'); }, true},
        {"blank_lot", [](DatumPivot& p) { p.lotUuid = QStringLiteral("  "); }, false},
        {"blank_vertex", [](DatumPivot& p) { p.vertexId.clear(); }, false},
        {"ref_e_below_range", [](DatumPivot& p) { p.refE = 159999.99; }, false},
        {"ref_e_at_bound", [](DatumPivot& p) { p.refE = 160000.0; }, true},
        {"target_e_above_range", [](DatumPivot& p) { p.targetE = 840000.01; }, false},
        {"ref_n_negative", [](DatumPivot& p) { p.refN = -0.01; }, false},
        {"target_n_at_upper_bound", [](DatumPivot& p) { p.targetN = 10000000.0; }, true},
        {"target_n_nan", [](DatumPivot& p) { p.targetN = kNan; }, false},
        {"same_datums", [](DatumPivot& p) { p.toDatum = QStringLiteral("WGS84"); }, false},
        {"unknown_datum", [](DatumPivot& p) { p.toDatum = QStringLiteral("SIRGAS2000"); }, false},
        {"zone_16", [](DatumPivot& p) { p.zone = 16; }, false},
        {"zone_19", [](DatumPivot& p) { p.zone = 19; }, true},
        {"null_hemisphere", [](DatumPivot& p) { p.hemisphere = QChar(); }, false},
        {"hemisphere_x", [](DatumPivot& p) { p.hemisphere = QLatin1Char('x'); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DatumPivot p = validPivot();
        row.edit(p);
        EXPECT_EQ(p.isValid(), row.valid);
    }
}

TEST(DatumPivot, AppliesOnlyToItsOwnSystem)
{
    const DatumPivot p = validPivot();
    CoordSystemParams local = utmSystem(18, 'S', "WGS 84");
    local.setLocal(true);
    struct Row {
        const char* name;
        CoordSystemParams system;
        bool applies;
    } rows[] = {
        {"same_system", utmSystem(18, 'S', "WGS 84"), true},
        {"lower_case_hemisphere", utmSystem(18, 's', "WGS84"), true},
        {"other_zone", utmSystem(19, 'S', "WGS 84"), false},
        {"other_hemisphere", utmSystem(18, 'N', "WGS 84"), false},
        {"other_datum", utmSystem(18, 'S', "PSAD 56"), false},
        {"local_system", local, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(p.appliesTo(row.system), row.applies);
    }
}

TEST(DatumPivot, JsonRoundTripAndReading)
{
    DatumPivot p = validPivot();
    p.fromDatum = QStringLiteral("wgs 84");
    p.toDatum = QStringLiteral("Provisional_1956");
    p.hemisphere = QLatin1Char('s');
    p.note = QStringLiteral("  Certificado IGN 2024  ");
    const QJsonObject json = p.toJson();
    EXPECT_EQ(json.value(QStringLiteral("hemisphere")).toString(), QStringLiteral("S"));
    EXPECT_EQ(json.value(QStringLiteral("from_datum")).toString(), QStringLiteral("WGS84"));

    DatumPivot expected = validPivot();
    expected.note = QStringLiteral("Certificado IGN 2024");
    const DatumPivot back = DatumPivot::fromJson(json);
    EXPECT_EQ(back, expected);
    EXPECT_TRUE(back.isValid());

    // No note key for a blank note.
    EXPECT_FALSE(validPivot().toJson().contains(QStringLiteral("note")));

    QJsonObject noHemisphere = json;
    noHemisphere.remove(QStringLiteral("hemisphere"));
    const DatumPivot withoutHemisphere = DatumPivot::fromJson(noHemisphere);
    EXPECT_TRUE(withoutHemisphere.hemisphere.isNull());
    EXPECT_FALSE(withoutHemisphere.isValid());

    QJsonObject fractionalZone = json;
    fractionalZone.insert(QStringLiteral("zone"), 17.5);
    EXPECT_EQ(DatumPivot::fromJson(fractionalZone).zone, 0);
    fractionalZone.insert(QStringLiteral("zone"), QStringLiteral("17"));
    EXPECT_EQ(DatumPivot::fromJson(fractionalZone).zone, 0);

    const DatumPivot empty = DatumPivot::fromJson(QJsonObject{});
    EXPECT_EQ(empty.refE, 0.0);
    EXPECT_TRUE(empty.lotUuid.isEmpty());
    EXPECT_FALSE(empty.isValid());
}

} // namespace
} // namespace Velmo
