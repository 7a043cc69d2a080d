// A regenerated lotizacion design inside the project document: what the engine computed
// is saved and loaded back, and what it keeps only in memory (street labels, aporte
// figures) is rebuilt from the loaded design without regenerating it.

#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "model/Project.h"
#include "testing/model/LotizacionDesigns.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Velmo;

TEST(LotizacionRegeneratedDocument, SavesLoadsAndRestoresItsResolvedResults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Project project;
    project.lotizacion_session = VelmoTest::lotizacionSampleDesign();
    LotizacionEngine::regenerate(project.lotizacion_session, {});
    const LotizacionSession& designed = project.lotizacion_session;
    ASSERT_TRUE(designed.validation_messages.isEmpty());
    ASSERT_FALSE(designed.lots.isEmpty());
    ASSERT_FALSE(designed.street_labels.isEmpty());
    const LotizacionAporte& placed = designed.auto_layout.aportes.lista.first();
    ASSERT_GT(placed.area_ubicada, 0.0);

    const QString file = dir.filePath(QStringLiteral("lotizacion.vrk"));
    ASSERT_TRUE(project.saveToJson(file));
    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    LotizacionSession& session = loaded.lotizacion_session;
    EXPECT_EQ(session.toJson(), designed.toJson());
    EXPECT_EQ(session.blocks.size(), designed.blocks.size());
    EXPECT_EQ(session.lots.size(), designed.lots.size());
    // Nothing kept in memory only comes back by itself.
    EXPECT_TRUE(session.street_labels.isEmpty());
    EXPECT_EQ(session.auto_layout.aportes.lista.first().area_ubicada, 0.0);

    LotizacionEngine::restoreResolvedResults(session);
    EXPECT_EQ(session.street_labels, designed.street_labels);
    const LotizacionAporte& restored = session.auto_layout.aportes.lista.first();
    EXPECT_NEAR(restored.area_requerida, placed.area_requerida, 1e-6);
    // The restore sums the aporte lots as drawn, whose chamfer corners were fitted as arcs
    // after placement measured the carved pieces: a few hundredths of a m² apart.
    EXPECT_NEAR(restored.area_ubicada, placed.area_ubicada, 0.1);
    EXPECT_EQ(restored.piezas_ubicadas, placed.piezas_ubicadas);
}
