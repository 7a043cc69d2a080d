#include "lots/lotizacion/LotizacionAportes.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

LotizacionAporte aporte(const char* id, const QString& nombre, LotizacionAporteTipo tipo)
{
    LotizacionAporte a;
    a.id = QString::fromLatin1(id);
    a.nombre = nombre;
    a.tipo = tipo;
    return a;
}

// Keeps the settings of these tests away from the user's real settings.
class IsolatedSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("VelmaroscanTests"));
        QCoreApplication::setApplicationName(QStringLiteral("LotizacionAportesTest"));
        QSettings().clear();
    }
    void TearDown() override { QSettings().clear(); }
};

} // namespace

TEST(LotizacionAporte, EmptyObjectAndClamps)
{
    const LotizacionAporte a = LotizacionAporte::fromJson(QJsonObject());
    EXPECT_TRUE(a.id.isEmpty());
    EXPECT_EQ(a.tipo, LotizacionAporteTipo::Otro);
    EXPECT_TRUE(a.activo);
    EXPECT_FALSE(a.redimir);
    EXPECT_EQ(a.porcentaje, 0.0);
    EXPECT_FALSE(a.color.isValid());
    EXPECT_EQ(a.uso(), QStringLiteral("Aporte: Otro aporte"));
    EXPECT_EQ(a.prefijo(), "AP");

    EXPECT_EQ(LotizacionAporte::fromJson(parse(R"({"porcentaje": 150})")).porcentaje, 100.0);
    EXPECT_EQ(LotizacionAporte::fromJson(parse(R"({"porcentaje": -3})")).porcentaje, 0.0);
    EXPECT_EQ(LotizacionAporte::fromJson(parse(R"({"tipo": "Recreacion"})")).tipo,
              LotizacionAporteTipo::Otro);
    EXPECT_EQ(LotizacionAporte::fromJson(parse(R"({"tipo": "parques_zonales"})")).tipo,
              LotizacionAporteTipo::ParquesZonales);
    EXPECT_EQ(
        LotizacionAporte::fromJson(parse(R"({"area_fija": -2, "ancho_minimo": 12})")).ancho_minimo,
        12.0);
    EXPECT_FALSE(LotizacionAporte::fromJson(parse(R"({"color": "no es color"})")).color.isValid());
    EXPECT_EQ(LotizacionAporte::fromJson(parse(R"({"color": "red"})")).color, QColor(Qt::red));
}

TEST(LotizacionAporte, WriterKeysAndRoundTrip)
{
    const QJsonObject plain = LotizacionAporte().toJson();
    EXPECT_EQ(plain.keys(), (QStringList{"activo", "ancho_minimo", "area_fija", "area_minima", "id",
                                         "nombre", "porcentaje", "redimir", "tipo"}));

    LotizacionAporte a = aporte("rec", "Parque", LotizacionAporteTipo::Recreacion);
    a.activo = false;
    a.porcentaje = 8;
    a.area_fija = 500;
    a.area_minima = 800;
    a.ancho_minimo = 25;
    a.redimir = true;
    a.anclas = {{10, 20, 0}};
    a.color = QColor(0x12, 0x34, 0x56);
    a.anclas_resueltas = {{1, 2, 0}};
    const QJsonObject o = a.toJson();
    EXPECT_EQ(o.value("color").toString(), "#123456");
    EXPECT_EQ(o.value("tipo").toString(), "recreacion");
    const LotizacionAporte back = LotizacionAporte::fromJson(o);
    EXPECT_EQ(back, a);

    // Run-time results are never written.
    a.area_requerida = 10;
    a.area_ubicada = 5;
    a.piezas_ubicadas = 1;
    a.aviso = "x";
    EXPECT_FALSE(a.toJson().contains("area_requerida"));
    EXPECT_FALSE(a.toJson().contains("aviso"));
}

TEST(LotizacionAporte, UseTexts)
{
    EXPECT_EQ(aporte("p", "  Parque central ", LotizacionAporteTipo::Recreacion).uso(),
              QStringLiteral("Aporte: Parque central"));
    EXPECT_EQ(aporte("e", "", LotizacionAporteTipo::Educacion).uso(),
              QStringLiteral("Aporte: Educación"));
    // Values outside the enumeration behave as Otro.
    EXPECT_EQ(aporte("x", "", static_cast<LotizacionAporteTipo>(9)).prefijo(), "AP");

    struct Row {
        const char* text;
        bool isAporte;
        LotizacionAporteTipo tipo;
    };
    const Row rows[] = {
        {"Aporte: Educación inicial", true, LotizacionAporteTipo::Educacion},
        {"aporte: PARQUE ZONAL norte", true, LotizacionAporteTipo::ParquesZonales},
        {"  Aporte: Recreación pública / Área verde", true, LotizacionAporteTipo::Recreacion},
        {"Aporte: otros fines", true, LotizacionAporteTipo::OtrosFines},
        {"Aporte", true, LotizacionAporteTipo::Otro},
        {"Área verde", false, LotizacionAporteTipo::Educacion},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        LotizacionAporteTipo tipo = LotizacionAporteTipo::Educacion;
        EXPECT_EQ(lotizacionAporteTipoDeUso(QString::fromUtf8(row.text), &tipo), row.isAporte);
        EXPECT_EQ(tipo, row.tipo);
    }

    const QList<LotizacionAporte> list{aporte("rec", "", LotizacionAporteTipo::Recreacion),
                                       aporte("edu", "", LotizacionAporteTipo::Educacion)};
    EXPECT_EQ(lotizacionAporteDeUso(QStringLiteral("aporte: educación"), list), 1);
    EXPECT_EQ(lotizacionAporteDeUso(QStringLiteral("Aporte: Educación especial"), list), 1);
    EXPECT_EQ(lotizacionAporteDeUso(QStringLiteral("Aporte: cementerio"), list), -1);
    EXPECT_EQ(lotizacionAporteDeUso(QStringLiteral("Vivienda"), list), -1);
    EXPECT_EQ(lotizacionAporteDeUso(QStringLiteral("Aporte: Educación"), {}), -1);
    EXPECT_EQ(lotizacionGreenAreaUso(), QStringLiteral("Aporte: Recreación pública / Área verde"));
}

TEST(LotizacionAporte, TemplateAportes)
{
    const QList<LotizacionAporte> t3 = lotizacionAportesDePlantilla(QStringLiteral("tipo3"), 160);
    ASSERT_EQ(t3.size(), 4);
    struct Expected {
        const char* id;
        LotizacionAporteTipo tipo;
        double porcentaje;
        double areaMinima;
        double anchoMinimo;
    };
    const Expected expected[] = {
        {"rec", LotizacionAporteTipo::Recreacion, 8, 800, 25},
        {"edu", LotizacionAporteTipo::Educacion, 2, 160, 0},
        {"of", LotizacionAporteTipo::OtrosFines, 2, 160, 0},
        {"pz", LotizacionAporteTipo::ParquesZonales, 1, 160, 0},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(t3[i].id, QString::fromLatin1(expected[i].id));
        EXPECT_EQ(t3[i].tipo, expected[i].tipo);
        EXPECT_EQ(t3[i].porcentaje, expected[i].porcentaje);
        EXPECT_EQ(t3[i].area_minima, expected[i].areaMinima);
        EXPECT_EQ(t3[i].ancho_minimo, expected[i].anchoMinimo);
        EXPECT_TRUE(t3[i].activo);
        EXPECT_FALSE(t3[i].color.isValid());
    }
    // An unknown template takes the first (tipo1: pz 2 %); area 0 gives minimum pieces of 1.
    const QList<LotizacionAporte> unknown = lotizacionAportesDePlantilla(QStringLiteral("zz"), 0);
    EXPECT_EQ(unknown[3].porcentaje, 2.0);
    EXPECT_EQ(unknown[1].area_minima, 1.0);
    // Template "tipo5" has no zonal parks: that aporte is inactive.
    EXPECT_FALSE(lotizacionAportesDePlantilla(QStringLiteral("tipo5"), 90)[3].activo);
    // Without templates all shares are 0.
    LotizacionNormativa empty;
    empty.tipos.clear();
    for (const LotizacionAporte& a : lotizacionAportesDePlantilla(empty, "tipo3", 100))
        EXPECT_EQ(a.porcentaje, 0.0);
    EXPECT_EQ(lotizacionAportePlantillas().size(), 9);
}

TEST_F(IsolatedSettings, AporteColours)
{
    EXPECT_EQ(lotizacionAporteColorDeFabrica(LotizacionAporteTipo::Educacion), QColor("#f2b35b"));
    EXPECT_EQ(lotizacionAporteColorDeFabrica(static_cast<LotizacionAporteTipo>(-2)),
              QColor("#90a4ae"));
    lotizacionGuardarAporteColorPredeterminado(LotizacionAporteTipo::Educacion, QColor("#010203"));
    EXPECT_EQ(QSettings().value("lotizacion/aportes/colores/educacion").toString(), "#010203");
    EXPECT_EQ(lotizacionAporteColorPredeterminado(LotizacionAporteTipo::Educacion),
              QColor("#010203"));
    lotizacionGuardarAporteColorPredeterminado(LotizacionAporteTipo::Educacion, QColor());
    EXPECT_EQ(lotizacionAporteColorPredeterminado(LotizacionAporteTipo::Educacion),
              QColor("#f2b35b"));
    QSettings().setValue("lotizacion/aportes/colores/recreacion", "nada");
    EXPECT_EQ(lotizacionAporteColorPredeterminado(LotizacionAporteTipo::Recreacion),
              QColor("#66bb6a"));

    LotizacionAporte own = aporte("rec", "Parque", LotizacionAporteTipo::Recreacion);
    own.color = QColor("#abcdef");
    EXPECT_EQ(own.colorEfectivo(), QColor("#abcdef"));
    const QList<LotizacionAporte> list{own};
    EXPECT_EQ(lotizacionAporteColorPorUso("aporte: parque", list), QColor("#abcdef"));
    EXPECT_EQ(lotizacionAporteColorPorUso("Aporte: Educación", list), QColor("#f2b35b"));
    EXPECT_FALSE(lotizacionAporteColorPorUso("Vivienda", list).isValid());
}

TEST(LotizacionServicios, ClassesOptionsDescriptions)
{
    struct Row {
        const char* uso;
        const char* clase;
    };
    for (const Row& r :
         {Row{"Parque zonal norte", "Parque zonal"},
          Row{"Parque vecinal", "Servicio de recreación"},
          Row{"Aporte: Educación", "Servicio de educación"},
          Row{"Posta de SALUD", "Servicio de salud"}, Row{"Local comunal", "Servicio comunal"},
          Row{"Vivienda unifamiliar", ""}, Row{"   ", ""}}) {
        SCOPED_TRACE(r.uso);
        EXPECT_EQ(servicioEquipamientoParaUso(QString::fromUtf8(r.uso)),
                  QString::fromUtf8(r.clase));
    }
    const QStringList options = servicioEquipamientoOpciones();
    ASSERT_EQ(options.size(), 16);
    EXPECT_EQ(options.first(), "Ninguno");
    EXPECT_EQ(options.last(), "Otros equipamientos urbanos");
    EXPECT_EQ(servicioEquipamientoDescripcion("  Servicio de salud "),
              QStringLiteral("Posta, centro de salud u hospital, H1 a H4 (A.050)."));
    EXPECT_TRUE(servicioEquipamientoDescripcion("servicio de salud").isEmpty());
    EXPECT_TRUE(servicioEquipamientoDescripcion("Ninguno").isEmpty());
}
