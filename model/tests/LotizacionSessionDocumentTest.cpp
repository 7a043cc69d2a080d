// The lotizacion design inside the project document: a full session survives a save and
// a load unchanged, and an empty one leaves no trace.

#include "model/Project.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>

using namespace Velmo;

namespace
{

QJsonObject documentAt(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

LotizacionSession designedSession()
{
    LotizacionSession s;
    s.id = "lz-1";
    s.active = true;
    s.base_source_type = "lot";
    s.base_source_id = "L-3";
    s.base_display_name = "Matriz";
    s.base_ring = {{500000, 8600000, 101.5},
                   {500200, 8600000, 102},
                   {500200, 8600120, 103},
                   {500000, 8600120, 104}};
    s.street_front_base_edge_indices = {0};
    LotizacionRoadAxis axis;
    axis.id = "auto_P";
    axis.name = "Vía perimetral";
    axis.auto_key = "P";
    axis.points = {{500100, 8600000, 0}, {500150, 8600060, 0}, {500100, 8600120, 0}};
    axis.bulges = {0.2, -0.1, 0};
    axis.vertex_widths = {11.4, 9.6, 9.6};
    axis.bank_fits = {{QLineF(1, 5, 40, 5), QLineF(1, 5.7, 40, 5.7)}};
    s.road_axes = {axis};
    LotizacionBlock block;
    block.id = "m1";
    block.name = "A";
    block.ring = {
        {500000, 8600000, 0}, {500094.3, 8600000, 0}, {500094.3, 8600120, 0}, {500000, 8600120, 0}};
    block.area = 94.3 * 120;
    block.rule.frente_ideal = 10;
    block.rule.area_ideal = 200;
    block.rule.proportions = {2, 1, 1};
    block.has_rule = true;
    block.cabeceras = 0;
    block.lot_guide = {{500000, 8600060, 0}, {500094.3, 8600060, 0}};
    s.seed_blocks = {block};
    s.blocks = {block};
    LotizacionLotPreview lot;
    lot.id = "m1_lot_1";
    lot.name = "1";
    lot.block_id = "m1";
    lot.block_name = "A";
    lot.ring = {
        {500000, 8600000, 0}, {500010, 8600000, 0}, {500010, 8600020, 0}, {500000, 8600020, 0}};
    lot.bulges = {0, 0, 0.05, 0};
    lot.area = 200.3;
    lot.perimeter = 60.1;
    lot.label_angle_deg = 90;
    lot.quality_warning = "sin acceso a vía";
    s.lots = {lot};
    s.remainders = {lot};
    s.sidewalk_curbs = {{{500000, 8600001.2, 0}, {500094.3, 8600001.2, 0}}};
    s.sidewalk_curb_bulges = {{0, 0}};
    s.ochavo_arcs = {{Vec3{500091.3, 8600003, 0}, 3, M_PI / 2, -M_PI / 2}};
    s.block_cuts = {{{500040, 8600000, 0}, {500040, 8600120, 0}}};
    s.block_cut_flags = {1};
    LotizacionBlockZone zone;
    zone.anchor = Vec3{500020, 8600060, 0};
    s.block_zones = {zone};
    LotizacionRigidBlock rigid;
    rigid.name = "A";
    rigid.base_ring = block.ring;
    rigid.base_lots = s.lots;
    rigid.pivot = Vec3{500047.15, 8600060, 0};
    rigid.angle_deg = 12;
    s.rigid_blocks = {rigid};
    s.auto_layout.auto_streets = true;
    s.auto_layout.aportes.activos = true;
    s.auto_layout.aportes.lista = lotizacionAportesDePlantilla("tipo3", 160);
    s.auto_layout.nombres_vias.fijos = {{"auto:P", "Av. Los Incas"}};
    s.created_at = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0), Qt::UTC);
    s.updated_at = QDateTime(QDate(2024, 5, 2), QTime(18, 0, 5), Qt::OffsetFromUTC, -5 * 3600);
    return s;
}

class LotizacionDocumentFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LotizacionDocumentFiles, FullSessionSavesAndLoadsBackEqual)
{
    Project p;
    p.lotizacion_session = designedSession();
    const QString file = path(QStringLiteral("lotizacion.vrk"));
    ASSERT_TRUE(p.saveToJson(file));

    const QJsonObject first = documentAt(file);
    ASSERT_TRUE(first.value(QLatin1String("lotizacion_dinamica")).isObject());

    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    EXPECT_EQ(loaded.lotizacion_session, p.lotizacion_session);

    // Saving the loaded project writes the same session object again.
    ASSERT_TRUE(loaded.saveToJson(file));
    EXPECT_EQ(documentAt(file).value(QLatin1String("lotizacion_dinamica")),
              first.value(QLatin1String("lotizacion_dinamica")));
}

TEST_F(LotizacionDocumentFiles, EmptySessionIsNotWrittenAndStaysDefault)
{
    Project p;
    p.lotizacion_session.id = "sin-contenido";
    p.lotizacion_session.active = true;
    const QString file = path(QStringLiteral("vacio.vrk"));
    ASSERT_TRUE(p.saveToJson(file));
    EXPECT_FALSE(documentAt(file).contains(QLatin1String("lotizacion_dinamica")));

    Project loaded;
    loaded.lotizacion_session = designedSession();
    ASSERT_TRUE(loaded.loadFromJson(file));
    EXPECT_EQ(loaded.lotizacion_session, LotizacionSession());
}
