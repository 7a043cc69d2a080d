#include "lots/lotizacion/LotizacionStreetNaming.h"
#include "lots/lotizacion/LotizacionStreetNames.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <functional>

using namespace Velmo;

namespace
{

LotizacionRoadAxis axisWith(const QString& id, double width, const QString& autoKey = QString())
{
    LotizacionRoadAxis a;
    a.id = id;
    a.auto_key = autoKey;
    a.width = width;
    a.points = {Vec3{0, 0, 0}, Vec3{100, 0, 0}};
    return a;
}

// One axis per width, ids "s1", "s2", ... (each its own street).
LotizacionSession sessionOfWidths(const QList<double>& widths)
{
    LotizacionSession s;
    for (qsizetype i = 0; i < widths.size(); ++i)
        s.road_axes.append(axisWith(QStringLiteral("s%1").arg(i + 1), widths[i]));
    return s;
}

QStringList names(const LotizacionSession& s)
{
    QStringList out;
    for (const LotizacionRoadAxis& a : s.road_axes)
        out.append(a.name);
    return out;
}

} // namespace

TEST(LotizacionStreetKey, ReducesPieceSuffixes)
{
    struct Row {
        const char* name;
        const char* id;
        const char* autoKey;
        const char* key;
    };
    const Row rows[] = {
        {"grid_piece_with_split", "x", "L3g2.1", "auto:L3"},
        {"grid_piece", "y", "L3g5", "auto:L3"},
        {"transversal_grid_piece", "", "T12g4", "auto:T12"},
        {"split_automatic_axis", "", "L3.u2", "auto:L3"},
        {"not_a_grid_piece", "", "T7m2", "auto:T7m2"},
        {"grid_pattern_is_case_sensitive", "", "l3g2", "auto:l3g2"},
        {"leading_dot_cuts_nothing", "", ".x", "auto:.x"},
        {"perimeter_road", "", "P", "auto:P"},
        {"automatic_key_wins_over_id", "eje7_u2", "L1", "auto:L1"},
        {"user_piece_1", "a1_u1", "", "eje:a1"},
        {"user_piece_2", "a1_u2", "", "eje:a1"},
        {"user_whole", "a1", "", "eje:a1"},
        {"leading_piece_marker_cuts_nothing", "_u5", "", "eje:_u5"},
        {"piece_marker_is_case_sensitive", "a1_U2", "", "eje:a1_U2"},
        {"user_axis", "eje7_u2", "", "eje:eje7"},
        {"nothing", "", "", "eje:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionRoadAxis a;
        a.id = QString::fromUtf8(row.id);
        a.auto_key = QString::fromUtf8(row.autoKey);
        EXPECT_EQ(lotizacionStreetKey(a), QString::fromUtf8(row.key));
    }
}

TEST(LotizacionStreetNaming, RoadTypeWord)
{
    struct Row {
        const char* name;
        bool expected;
    };
    const Row rows[] = {
        {"  avenida   Arequipa  ", true},
        {"Avenida", false},
        {"Plaza Mayor", true},
        {"Plazuela Sol", false},
        {"Calle", false},
        {"Calle  ", false},
        {"Callejón Real", false},
        {"Jr. Lima", true},
        {"AV Arequipa", true},
        {"Av.Arequipa", false},
        {"JIRÓN Cusco", true},
        {"jiron Cusco", true},
        {"Psje. Los Andes", true},
        {"Pje Sol", true},
        {"Prolongación Tacna", true},
        {"Malecon Grau", true},
        {"Vía Expresa", true},
        // The word is spelt with its accent on the O; a pattern accenting the a alone
        // missed it.
        {"Óvalo Higuereta", true},
        {"óvalo Gutiérrez", true},
        {"Ovalo Grau", true},
        {"Carretera\tCentral", true},
        {"Los Pinos", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lotizacionNombreTieneTipoVia(QString::fromUtf8(row.name)), row.expected);
    }
}

TEST(LotizacionStreetNaming, NumberWords)
{
    struct Row {
        int n;
        const char* words;
    };
    const Row rows[] = {
        {-3, "-3"},
        {0, "0"},
        {1, "Uno"},
        {16, "Dieciséis"},
        {22, "Veintidós"},
        {29, "Veintinueve"},
        {30, "Treinta"},
        {31, "Treinta y Uno"},
        {45, "Cuarenta y Cinco"},
        {90, "Noventa"},
        {99, "Noventa y Nueve"},
        {100, "100"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(lotizacion::numeroEnLetras(row.n), QString::fromUtf8(row.words));
    }
}

TEST(LotizacionStreetNaming, NumberOnlyText)
{
    struct Row {
        const char* text;
        bool expected;
    };
    const Row rows[] = {
        {"12", true}, {"1.200,50", true}, {"3 - 4", true}, {" 7 ", true},  {"12a", false},
        {"", false},  {"N° 5", false},    {"-7,5", true},  {"1e5", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(lotizacion::isNumberOnly(QString::fromUtf8(row.text)), row.expected);
    }
}

TEST(LotizacionStreetNaming, NamesByModeWidthAndPrefix)
{
    const QStringList peru = lotizacionNombresViaPeru();
    struct Row {
        const char* name;
        QList<double> widths;
        std::function<void(LotizacionNombresVias&)> settings;
        QStringList expected;
    };
    const Row rows[] = {
        {"numbered_passage_in_words",
         {8, 1.5, 8},
         [](LotizacionNombresVias&) {},
         {"Calle 1", "Psj. Uno", "Calle 2"}},
        {"numbered_passage_in_digits",
         {8, 1.5, 8},
         [](LotizacionNombresVias& n) { n.pasaje_en_letras = false; },
         {"Calle 1", "Psj. 1", "Calle 2"}},
        {"passage_limit_inclusive_with_tolerance",
         {2.0000005, 2.00001},
         [](LotizacionNombresVias&) {},
         {"Psj. Uno", "Calle 1"}},
        {"no_passages_at_zero_limit",
         {0.5, 0.1},
         [](LotizacionNombresVias& n) { n.pasaje_ancho_max = 0.0; },
         {"Calle 1", "Calle 2"}},
        {"peru_street_and_avenue",
         {8, 15, 14.9999995},
         [](LotizacionNombresVias& n) { n.modo = LotizacionNombresVias::Modo::Peru; },
         {"Calle " + peru[0], "Av. " + peru[1], "Av. " + peru[2]}},
        {"peru_passage_takes_passage_prefix",
         {1.5},
         [](LotizacionNombresVias& n) {
             n.modo = LotizacionNombresVias::Modo::Peru;
             n.prefijo_pasaje = QStringLiteral("  Pje. ");
         },
         {"Pje. " + peru[0]}},
        {"user_list_keeps_road_type_words",
         {8, 8},
         [](LotizacionNombresVias& n) {
             n.modo = LotizacionNombresVias::Modo::Usuario;
             n.lista = {QStringLiteral("Jr. Lima"), QStringLiteral("Los Pinos")};
         },
         {"Jr. Lima", "Calle Los Pinos"}},
        {"user_list_simplified_and_blank_entries_skipped",
         {8, 8},
         [](LotizacionNombresVias& n) {
             n.modo = LotizacionNombresVias::Modo::Usuario;
             n.lista = {QStringLiteral("   "), QStringLiteral("  Los   Olivos ")};
         },
         {"Calle Los Olivos", "Calle 1"}},
        {"empty_street_prefix",
         {8},
         [](LotizacionNombresVias& n) {
             n.modo = LotizacionNombresVias::Modo::Usuario;
             n.lista = {QStringLiteral("Lima")};
             n.prefijo = QStringLiteral("  ");
         },
         {"Lima"}},
        {"empty_passage_prefix_reads_psj",
         {1},
         [](LotizacionNombresVias& n) { n.prefijo_pasaje = QString(); },
         {"Psj. Uno"}},
        {"numbered_streets_ignore_prefix",
         {8},
         [](LotizacionNombresVias& n) { n.prefijo = QStringLiteral("Jr."); },
         {"Calle 1"}},
        {"counters_count_only_numbered_streets",
         {8, 8, 8},
         [](LotizacionNombresVias& n) {
             n.modo = LotizacionNombresVias::Modo::Usuario;
             n.lista = {QStringLiteral("Lima")};
         },
         {"Calle Lima", "Calle 1", "Calle 2"}},
        {"fixed_name_keeps_pool_and_counters",
         {8, 8, 8},
         [](LotizacionNombresVias& n) {
             n.modo = LotizacionNombresVias::Modo::Usuario;
             n.lista = {QStringLiteral("Lima")};
             n.fijos.insert(QStringLiteral("eje:s1"), QStringLiteral("Av. Grau"));
         },
         {"Av. Grau", "Calle Lima", "Calle 1"}},
        {"fixed_name_leaves_the_pool",
         {8, 8},
         [](LotizacionNombresVias& n) {
             n.modo = LotizacionNombresVias::Modo::Usuario;
             n.lista = {QStringLiteral("Los  Pinos"), QStringLiteral("Lima")};
             n.fijos.insert(QStringLiteral("eje:s2"), QStringLiteral("los pinos"));
         },
         {"Calle Lima", "los pinos"}},
        {"blank_fixed_name_is_no_fixed_name",
         {8},
         [](LotizacionNombresVias& n) {
             n.fijos.insert(QStringLiteral("eje:s1"), QStringLiteral("   "));
         },
         {"Calle 1"}},
        {"fixed_key_is_case_sensitive",
         {8},
         [](LotizacionNombresVias& n) {
             n.fijos.insert(QStringLiteral("EJE:s1"), QStringLiteral("Lima"));
         },
         {"Calle 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionSession s = sessionOfWidths(row.widths);
        row.settings(s.auto_layout.nombres_vias);
        lotizacionApplyStreetNames(s);
        EXPECT_EQ(names(s), row.expected);
    }
}

TEST(LotizacionStreetNaming, AxesOfOneStreetShareNameAndWidestWidth)
{
    LotizacionSession s;
    s.auto_layout.nombres_vias.modo = LotizacionNombresVias::Modo::Peru;
    LotizacionRoadAxis a = axisWith(QStringLiteral("a1_u1"), 1.5);
    LotizacionRoadAxis b = axisWith(QStringLiteral("b"), 8);
    LotizacionRoadAxis c = axisWith(QStringLiteral("a1"), 3);
    c.vertex_widths = {3, 16};
    c.active = false; // inactive axes are named too
    LotizacionRoadAxis d = axisWith(QStringLiteral("a1_u2"), 1);
    d.points.clear();
    d.name = QStringLiteral("old name");
    s.road_axes = {a, b, c, d};
    const QStringList peru = lotizacionNombresViaPeru();
    lotizacionApplyStreetNames(s);
    // The street of the a1 pieces is 16 m wide (a vertex width), so an avenue, and is met
    // first.
    EXPECT_EQ(names(s), QStringList({"Av. " + peru[0], "Calle " + peru[1], "Av. " + peru[0],
                                     "Av. " + peru[0]}));
}

TEST(LotizacionStreetNaming, ChangesOnlyNames)
{
    LotizacionSession s = sessionOfWidths({8, 1.5});
    s.road_axes[0].name = QStringLiteral("typed by hand");
    s.lots.append(LotizacionLotPreview());
    LotizacionSession expected = s;
    expected.road_axes[0].name = QStringLiteral("Calle 1");
    expected.road_axes[1].name = QStringLiteral("Psj. Uno");
    lotizacionApplyStreetNames(s);
    EXPECT_EQ(s, expected);

    LotizacionSession empty;
    empty.auto_layout.nombres_vias.modo = LotizacionNombresVias::Modo::Peru;
    const LotizacionSession before = empty;
    lotizacionApplyStreetNames(empty);
    EXPECT_EQ(empty, before);
}

TEST(LotizacionStreetNaming, PeruListThenNumbers)
{
    QList<double> widths(120, 8.0);
    LotizacionSession s = sessionOfWidths(widths);
    s.auto_layout.nombres_vias.modo = LotizacionNombresVias::Modo::Peru;
    lotizacionApplyStreetNames(s);
    const QStringList peru = lotizacionNombresViaPeru();
    ASSERT_EQ(peru.size(), 119);
    for (int i = 0; i < 119; ++i)
        EXPECT_EQ(s.road_axes[i].name, "Calle " + peru[i]) << "street " << i + 1;
    EXPECT_EQ(s.road_axes[119].name, QStringLiteral("Calle 1"));
}

TEST(LotizacionStreetNaming, PassageNumbersInWords)
{
    LotizacionSession s = sessionOfWidths(QList<double>(100, 1.0));
    lotizacionApplyStreetNames(s);
    EXPECT_EQ(s.road_axes[30].name, QStringLiteral("Psj. Treinta y Uno"));
    EXPECT_EQ(s.road_axes[99].name, QStringLiteral("Psj. 100"));
}

TEST(LotizacionStreetNaming, ShuffleDependsOnSeedOnly)
{
    const auto run = [](std::int32_t seed) {
        LotizacionSession s = sessionOfWidths(QList<double>(12, 8.0));
        LotizacionNombresVias& n = s.auto_layout.nombres_vias;
        n.modo = LotizacionNombresVias::Modo::Usuario;
        for (int i = 0; i < 12; ++i)
            n.lista.append(QStringLiteral("Nombre %1").arg(i));
        n.aleatorio = true;
        n.semilla = seed;
        lotizacionApplyStreetNames(s);
        return names(s);
    };
    const QStringList first = run(7);
    EXPECT_EQ(run(7), first);

    // A permutation of the pool: every name once.
    QSet<QString> distinct(first.cbegin(), first.cend());
    EXPECT_EQ(distinct.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(distinct.contains(QStringLiteral("Calle Nombre %1").arg(i))) << i;

    // Seeds pick different orders; a negative seed is a valid seed too.
    QSet<QString> orders;
    for (std::int32_t seed : {1, 2, 3, 4, -5})
        orders.insert(run(seed).join(QLatin1Char('|')));
    EXPECT_GT(orders.size(), 1);

    // Without the switch, the list order holds.
    LotizacionSession plain = sessionOfWidths({8, 8});
    plain.auto_layout.nombres_vias.modo = LotizacionNombresVias::Modo::Usuario;
    plain.auto_layout.nombres_vias.lista = {QStringLiteral("B"), QStringLiteral("A")};
    plain.auto_layout.nombres_vias.semilla = 99;
    lotizacionApplyStreetNames(plain);
    EXPECT_EQ(names(plain), QStringList({"Calle B", "Calle A"}));
}
