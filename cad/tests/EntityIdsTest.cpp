#include "cad/EntityIds.h"
#include "cad/BaseGeometryIds.h"

#include <gtest/gtest.h>

#include <QtGlobal>

using Velmo::Lot;
using Velmo::PolylineData;
using Velmo::Project;
using Velmo::TextData;
namespace BaseGeometryIds = Velmo::BaseGeometryIds;
namespace EntityIds = Velmo::EntityIds;

namespace
{

template <typename T> QList<T> withIds(const QStringList& ids)
{
    QList<T> out;
    for (const QString& id : ids) {
        T entity;
        entity.id = id;
        out.append(entity);
    }
    return out;
}

QList<Lot> lotsWithHandles(const QStringList& handles)
{
    QList<Lot> lots;
    for (const QString& handle : handles) {
        Lot lot;
        lot.handle = handle;
        lots.append(lot);
    }
    return lots;
}

// Clears the switch that turns unique numbering off, and restores it afterwards.
class NumberedIds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv(kSwitch);
        m_wasSet = qEnvironmentVariableIsSet(kSwitch);
        qunsetenv(kSwitch);
    }
    void TearDown() override
    {
        if (m_wasSet)
            qputenv(kSwitch, m_saved);
        else
            qunsetenv(kSwitch);
    }
    static constexpr const char* kSwitch = "VELMAROSCAN_DISABLE_UNIQUE_ENTITY_IDS";

private:
    QByteArray m_saved;
    bool m_wasSet = false;
};

} // namespace

TEST(BaseGeometryIds, LineAndPolylineIds)
{
    const QList<Lot> circleLot = lotsWithHandles({QStringLiteral("BG_CIRCLE_1")});
    struct Row {
        const char* name;
        QStringList lineIds;
        const QList<Lot>* lots;
        QString prefix;
        QString expected;
    };
    const Row rows[] = {
        // Start at 4 (three lines); 4 and 5 are taken once trimmed and case-folded.
        {"trimmed_case_folded", {"BG_MANUAL_4", " bg_manual_5 ", ""}, nullptr, "", "BG_MANUAL_6"},
        {"lot_handle_occupies", {}, &circleLot, "BG_CIRCLE", "BG_CIRCLE_2"},
        {"without_lots", {}, nullptr, "BG_CIRCLE", "BG_CIRCLE_1"},
        {"blank_prefix", {}, nullptr, "   ", "BG_MANUAL_1"},
        {"prefix_trimmed", {}, nullptr, "  BG_ARC ", "BG_ARC_1"},
        {"prefix_keeps_its_case", {"BG_trim_1"}, nullptr, "bg_TRIM", "bg_TRIM_2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BaseGeometryIds::uniqueLineId(withIds<Project::LineData>(row.lineIds), row.lots,
                                                row.prefix),
                  row.expected);
    }

    // Lines and polylines are separate namespaces.
    const QList<PolylineData> polylines = withIds<PolylineData>({QStringLiteral("BG_MANUAL_1")});
    EXPECT_EQ(BaseGeometryIds::uniqueLineId({}, nullptr, QString()), QStringLiteral("BG_MANUAL_1"));
    EXPECT_EQ(BaseGeometryIds::uniquePolylineId(polylines, nullptr, QString()),
              QStringLiteral("PL_MANUAL_2"));
    const QList<Lot> trimLot = lotsWithHandles({QStringLiteral("pl_trim_2")});
    EXPECT_EQ(BaseGeometryIds::uniquePolylineId(polylines, &trimLot, QStringLiteral("PL_TRIM")),
              QStringLiteral("PL_TRIM_3"));
}

TEST(BaseGeometryIds, FirstFreeAndLotHandles)
{
    QSet<QString> keys;
    BaseGeometryIds::occupyLotHandles(&keys, nullptr);
    EXPECT_TRUE(keys.isEmpty());
    const QList<Lot> lots = lotsWithHandles({QStringLiteral(" BG_X_9 "), QStringLiteral("  ")});
    BaseGeometryIds::occupyLotHandles(&keys, &lots);
    EXPECT_EQ(keys, (QSet<QString>{QStringLiteral("bg_x_9")}));

    // After 9 comes 10, without leading zeros; the fallback is used as given.
    EXPECT_EQ(BaseGeometryIds::firstFree(keys, QStringLiteral("BG_X"), QString(), 9),
              QStringLiteral("BG_X_10"));
    EXPECT_EQ(BaseGeometryIds::firstFree({}, QStringLiteral(" "), QStringLiteral(" FB"), 3),
              QStringLiteral(" FB_3"));
}

TEST_F(NumberedIds, PreferredNumberKeptWhenFree)
{
    const QString pattern = QStringLiteral("CAD_TEXT_%1");
    struct Row {
        const char* name;
        QStringList ids;
        int preferred;
        int skipIndex;
        QString expected;
    };
    const Row rows[] = {
        {"taken_goes_up", {"CAD_TEXT_5", "cad_text_6"}, 5, -1, "CAD_TEXT_7"},
        {"free_preferred_kept_over_lower", {"CAD_TEXT_1"}, 5, -1, "CAD_TEXT_5"},
        {"empty_list", {}, 5, -1, "CAD_TEXT_5"},
        {"blank_and_padded", {" cad_text_5 ", ""}, 5, -1, "CAD_TEXT_6"},
        // Element 2's own id does not count against it.
        {"skipped_element_own_id", {"A", "B", "CAD_TEXT_3"}, 3, 2, "CAD_TEXT_3"},
        {"skipped_but_another_holds", {"CAD_TEXT_3", "B", "CAD_TEXT_3"}, 3, 2, "CAD_TEXT_4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EntityIds::uniqueNumberedId(withIds<TextData>(row.ids), pattern, row.preferred,
                                              row.skipIndex),
                  row.expected);
    }
    EXPECT_EQ(EntityIds::uniqueNumberedId(withIds<PolylineData>({"PL_9"}), QStringLiteral("PL_%1"),
                                          9, -1),
              QStringLiteral("PL_10"));
}

TEST_F(NumberedIds, SwitchKeepsThePreferredNumber)
{
    const QList<TextData> texts = withIds<TextData>({QStringLiteral("CAD_TEXT_5")});
    qputenv(kSwitch, "1");
    EXPECT_EQ(EntityIds::uniqueNumberedId(texts, QStringLiteral("CAD_TEXT_%1"), 5, -1),
              QStringLiteral("CAD_TEXT_5"));
    // Looked up at every call.
    qunsetenv(kSwitch);
    EXPECT_EQ(EntityIds::uniqueNumberedId(texts, QStringLiteral("CAD_TEXT_%1"), 5, -1),
              QStringLiteral("CAD_TEXT_6"));
}
