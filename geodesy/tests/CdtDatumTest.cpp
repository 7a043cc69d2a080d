#include "geodesy/CdtDatumEngine.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace Velmo
{
namespace
{

using Mode = CdtDatumMode;

TEST(CdtDatumMode, IdsAndProperties)
{
    struct IdRow {
        const char* text;
        Mode expected;
    } ids[] = {
        {"principal", Mode::Principal},
        {"MAIN", Mode::Principal},
        {"primary", Mode::Principal},
        {"alternativo", Mode::Alternativo},
        {" Alternative ", Mode::Alternativo},
        {"alt", Mode::Alternativo},
        {"ambos", Mode::Ambos},
        {"both", Mode::Ambos},
        {"  DUAL ", Mode::Ambos},
        {"alternativa", Mode::Ambos}, // not an id: fallback
        {"", Mode::Ambos},
        {"ambos datums", Mode::Ambos},
    };
    for (const IdRow& row : ids) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(cdtDatumModeFromId(QString::fromUtf8(row.text), Mode::Ambos), row.expected);
    }
    EXPECT_EQ(cdtDatumModeFromId(QStringLiteral("x"), Mode::Alternativo), Mode::Alternativo);
    EXPECT_EQ(cdtDatumModeId(Mode::Principal), QStringLiteral("principal"));
    EXPECT_EQ(cdtDatumModeId(Mode::Alternativo), QStringLiteral("alternativo"));
    EXPECT_EQ(cdtDatumModeId(Mode::Ambos), QStringLiteral("ambos"));
    EXPECT_EQ(cdtDatumModeId(static_cast<Mode>(5)), QStringLiteral("principal"));

    struct PropsRow {
        const char* name;
        QJsonObject props;
        Mode expected;
    } props[] = {
        {"neither_key", {}, Mode::Principal},
        {"empty_id_falls_back_to_legacy_flag",
         {{QStringLiteral("cdt_datum_mode"), QStringLiteral("")},
          {QStringLiteral("use_alternative_system"), true}},
         Mode::Alternativo},
        {"blank_id_legacy_false",
         {{QStringLiteral("cdt_datum_mode"), QStringLiteral("  ")},
          {QStringLiteral("use_alternative_system"), false}},
         Mode::Principal},
        {"id_wins_over_flag",
         {{QStringLiteral("cdt_datum_mode"), QStringLiteral("dual")},
          {QStringLiteral("use_alternative_system"), true}},
         Mode::Ambos},
        {"unknown_id_is_principal",
         {{QStringLiteral("cdt_datum_mode"), QStringLiteral("otro")},
          {QStringLiteral("use_alternative_system"), true}},
         Mode::Principal},
        {"id_not_text_uses_flag",
         {{QStringLiteral("cdt_datum_mode"), 2}, {QStringLiteral("use_alternative_system"), true}},
         Mode::Alternativo},
    };
    for (const PropsRow& row : props) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cdtDatumModeFromProps(row.props), row.expected);
    }

    for (const Mode mode : {Mode::Principal, Mode::Alternativo, Mode::Ambos}) {
        QJsonObject o{{QStringLiteral("otra"), 1}};
        writeCdtDatumProps(o, mode);
        EXPECT_EQ(o.value(QStringLiteral("cdt_datum_mode")).toString(), cdtDatumModeId(mode));
        EXPECT_EQ(o.value(QStringLiteral("use_alternative_system")).toBool(true),
                  mode == Mode::Alternativo);
        EXPECT_EQ(o.size(), 3);
        EXPECT_EQ(cdtDatumModeFromProps(o), mode);
    }
}

TEST(CdtDatumTexts, DatumTextAndHeaderLine)
{
    struct Row {
        const char* name;
        const char* main;
        const char* alt;
        Mode mode;
        const char* expected;
    } rows[] = {
        {"both_empty_ambos", "", "", Mode::Ambos, "WGS 84"},
        {"ambos_joins", "PSAD 56", "WGS 84", Mode::Ambos, "PSAD 56 / WGS 84"},
        {"principal_trims", "  PSAD 56 ", "WGS 84", Mode::Principal, "PSAD 56"},
        {"alternativo", "PSAD 56", " WGS 84 ", Mode::Alternativo, "WGS 84"},
        {"alternativo_without_alternative", "PSAD 56", "  ", Mode::Alternativo, "PSAD 56"},
        {"ambos_without_alternative", "", "", Mode::Ambos, "WGS 84"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            cdtSystemDatumText(QString::fromUtf8(row.main), QString::fromUtf8(row.alt), row.mode)
                .toStdString(),
            row.expected);
    }
    EXPECT_EQ(cdtSystemHeaderLine(false, QString(), QStringLiteral("  ")),
              QStringLiteral("UTM ZONA 18 S - DATUM WGS 84"));
    EXPECT_EQ(cdtSystemHeaderLine(true, QStringLiteral(" 17 S "), QStringLiteral("PSAD 56")),
              QStringLiteral("SISTEMA LOCAL - REF. UTM 17 S - DATUM PSAD 56"));
}

DatumDelta delta(DatumDelta::Source source, double e, double n)
{
    DatumDelta d;
    d.available = source != DatumDelta::Source::None;
    d.source = source;
    d.deltaE = e;
    d.deltaN = n;
    d.fromDatum = QStringLiteral("WGS84");
    d.toDatum = QStringLiteral("PSAD56");
    d.fromLabel = QStringLiteral("WGS 84");
    d.toLabel = QStringLiteral("PSAD 56");
    return d;
}

TEST(CdtDatumTexts, Footnote)
{
    using S = DatumDelta::Source;
    DatumDelta manual = delta(S::Manual, 221.25, 368.5);
    manual.pivotVertex = QStringLiteral("P3");
    manual.pivotLot = QStringLiteral("Lote 12");
    DatumDelta noneButAvailable = delta(S::Helmert, 1, 1);
    noneButAvailable.source = S::None;
    struct Row {
        const char* name;
        DatumDelta delta;
        int decimals;
        const char* expected;
    } rows[] = {
        {"helmert_tie_to_even", delta(S::Helmert, -0.125, 0.5), 2,
         "Coordenadas PSAD 56 por traslación de 3 parámetros (EPSG Perú) en el centroide del "
         "proyecto: ΔE -0.12 m, ΔN 0.50 m"},
        {"negative_decimals_taken_as_zero", delta(S::Helmert, 224.5, 365.5), -3,
         "Coordenadas PSAD 56 por traslación de 3 parámetros (EPSG Perú) en el centroide del "
         "proyecto: ΔE 224 m, ΔN 366 m"},
        {"stored", delta(S::Stored, 1.5, -2.0), 3,
         "Coordenadas PSAD 56: inversa de la conversión aplicada al proyecto (ΔE 1.500 m, ΔN "
         "-2.000 m)"},
        {"manual", manual, 1,
         "Coordenadas PSAD 56 por traslación desde el vértice P3 (Lote 12): ΔE 221.2 m, ΔN "
         "368.5 m"},
        {"unavailable", delta(S::None, 0, 0), 2, ""},
        {"available_without_source", noneButAvailable, 2, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cdtDualFootnoteText(row.delta, row.decimals).toStdString(), row.expected);
    }
}

QList<Lot::CDTRow> sampleRows(int count)
{
    QList<Lot::CDTRow> rows;
    for (int i = 0; i < count; ++i) {
        Lot::CDTRow row;
        row.vertexId = QStringLiteral("P%1").arg(i + 1);
        row.este = QStringLiteral("E%1").arg(i);
        row.norte = QStringLiteral("N%1").arg(i);
        rows.append(row);
    }
    return rows;
}

QList<Vertex> verticesAt(std::initializer_list<QPointF> points)
{
    QList<Vertex> out;
    for (const QPointF& p : points) {
        Vertex v;
        v.pos = {p.x(), p.y(), 12.0};
        out.append(v);
    }
    return out;
}

TEST(CdtAlternativeColumns, RefusalsChangeNothing)
{
    using S = DatumDelta::Source;
    const double inf = std::numeric_limits<double>::infinity();
    const QList<Vertex> four =
        verticesAt({{278000, 8667000}, {278100, 8667000}, {278100, 8667100}, {278000, 8667100}});
    DatumDelta nanDelta = delta(S::Helmert, 221.25, 368.5);
    nanDelta.deltaN = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        int rowCount;
        QList<Vertex> vertices;
        DatumDelta delta;
        Mode mode;
    } rows[] = {
        {"principal_mode", 4, four, delta(S::Helmert, 221.25, 368.5), Mode::Principal},
        {"unavailable_delta", 4, four, delta(S::None, 0, 0), Mode::Ambos},
        {"non_finite_delta", 4, four, nanDelta, Mode::Ambos},
        {"no_rows", 0, {}, delta(S::Helmert, 221.25, 368.5), Mode::Ambos},
        {"four_rows_five_vertices", 4,
         verticesAt({{278000, 8667000},
                     {278100, 8667000},
                     {278100, 8667100},
                     {278000, 8667100},
                     {278050, 8667150}}),
         delta(S::Helmert, 221.25, 368.5), Mode::Alternativo},
        {"infinite_vertex", 4,
         verticesAt({{278000, 8667000}, {inf, 8667000}, {278100, 8667100}, {278000, 8667100}}),
         delta(S::Helmert, 221.25, 368.5), Mode::Ambos},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<Lot::CDTRow> cdt = sampleRows(row.rowCount);
        const QList<Lot::CDTRow> before = cdt;
        EXPECT_FALSE(fillCdtAlternativeColumns(cdt, row.vertices, row.delta, row.mode, 3));
        EXPECT_EQ(cdt, before);
    }

    QList<Lot::CDTRow> cdt = sampleRows(2);
    const QList<Lot::CDTRow> before = cdt;
    const QList<QPointF> points{{1, 2}, {3, 4}};
    EXPECT_FALSE(fillCdtAlternativeColumnsFromPoints(cdt, points, Mode::Principal, 2));
    EXPECT_FALSE(fillCdtAlternativeColumnsFromPoints(cdt, {{1, 2}}, Mode::Ambos, 2));
    EXPECT_FALSE(fillCdtAlternativeColumnsFromPoints(
        cdt, {{1, 2}, {3, std::numeric_limits<double>::quiet_NaN()}}, Mode::Ambos, 2));
    EXPECT_EQ(cdt, before);
}

TEST(CdtAlternativeColumns, FillsByMode)
{
    const DatumDelta shift = delta(DatumDelta::Source::Manual, 221.25, 368.5);
    // Vertex + shift, 3 decimals (hand sums): 278221.375 8667369.000 / 278321.250 8667368.625
    const QList<Vertex> vertices = verticesAt({{278000.125, 8667000.5}, {278100.0, 8667000.125}});

    QList<Lot::CDTRow> ambos = sampleRows(2);
    ASSERT_TRUE(fillCdtAlternativeColumns(ambos, vertices, shift, Mode::Ambos, 3));
    EXPECT_EQ(ambos[0].este_alt, QStringLiteral("278221.375"));
    EXPECT_EQ(ambos[0].norte_alt, QStringLiteral("8667369.000"));
    EXPECT_EQ(ambos[1].este_alt, QStringLiteral("278321.250"));
    EXPECT_EQ(ambos[1].norte_alt, QStringLiteral("8667368.625"));
    EXPECT_EQ(ambos[0].este, QStringLiteral("E0")); // project datum kept
    EXPECT_EQ(ambos[1].norte, QStringLiteral("N1"));

    QList<Lot::CDTRow> alternativo = sampleRows(2);
    ASSERT_TRUE(fillCdtAlternativeColumns(alternativo, vertices, shift, Mode::Alternativo, 2));
    for (const Lot::CDTRow& row : alternativo) {
        EXPECT_EQ(row.este, row.este_alt);
        EXPECT_EQ(row.norte, row.norte_alt);
    }
    // 278221.375 and 8667368.625 to two decimals: ties go to the even digit.
    EXPECT_EQ(alternativo[0].este_alt, QStringLiteral("278221.38"));
    EXPECT_EQ(alternativo[1].norte_alt, QStringLiteral("8667368.62"));

    QList<Lot::CDTRow> fromPoints = sampleRows(2);
    ASSERT_TRUE(fillCdtAlternativeColumnsFromPoints(fromPoints, {{10.5, 20.5}, {11.5, -0.4}},
                                                    Mode::Alternativo, 0));
    EXPECT_EQ(fromPoints[0].este, QStringLiteral("10"));
    EXPECT_EQ(fromPoints[0].norte_alt, QStringLiteral("20"));
    EXPECT_EQ(fromPoints[1].este_alt, QStringLiteral("12"));
    EXPECT_EQ(fromPoints[1].norte, QStringLiteral("0")); // not "-0"
}

} // namespace
} // namespace Velmo
