#include "model/Project.h"
#include "model/document/DocumentSections.h"
#include "model/document/LayoutLotReferences.h"

#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

Lot namedLot(const char* uuid, const char* handle, const char* idLote)
{
    Lot lot;
    lot.uuid = QString::fromUtf8(uuid);
    lot.handle = QString::fromUtf8(handle);
    lot.id_lote = QString::fromUtf8(idLote);
    return lot;
}

// Lots whose canonical keys are, in order: UUID:u0, H:H1, OBJ:2, UUID:u3.
QList<Lot> referenceLots()
{
    return {namedLot("u0", "H0", "L0"), namedLot("", "H1", "L1"), namedLot("", "", "L2"),
            namedLot(" u3 ", "", "")};
}

bool isCanonicalUuidText(const QString& text)
{
    const QUuid parsed = QUuid::fromString(text);
    return !parsed.isNull() && text.size() == 36 && text == text.toLower();
}

QStringList stringList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        list << v.toString();
    return list;
}

QStringList keys(const QJsonValue& value)
{
    return value.toObject().keys();
}

const DocumentContext kNoPath{};

} // namespace

TEST(LayoutSections, ProjectWithoutLayoutsWritesOnlyTheAutoLayoutFlag)
{
    Project p;
    QJsonObject doc;
    writeLayoutSections(p, doc, kNoPath);
    EXPECT_EQ(doc, parse(R"({"subdivision_auto_layouts": false})"));

    p.subdivision_auto_layouts = true;
    p.subdivision_auto_layouts_dismissed = {QStringLiteral("matriz"), QStringLiteral("remanente")};
    doc = QJsonObject();
    writeLayoutSections(p, doc, kNoPath);
    EXPECT_EQ(doc, parse(R"({"subdivision_auto_layouts": true,
                             "subdivision_auto_layouts_dismissed": ["matriz", "remanente"]})"));
}

TEST(LayoutSections, EntryRecordsAndTheFirstDesignMirror)
{
    Project p;
    Project::LayoutEntry a;
    a.name = QStringLiteral("Plano perimétrico");
    a.data = parse(R"({"elements": [{"type": "TEXT"}]})");
    a.file_path = QStringLiteral("laminas/a.vld");
    Project::LayoutEntry b;
    b.name = QStringLiteral("Matriz");
    b.data = parse(R"({"blank": true})");
    b.auto_role = QStringLiteral("matriz");
    b.auto_target_lot_ref = QStringLiteral("UUID:u0");
    p.layouts = {a, b};

    QJsonObject doc;
    writeLayoutSections(p, doc, kNoPath);
    const QJsonArray records = doc.value("layout_designs").toArray();
    ASSERT_EQ(records.size(), 2);
    QJsonObject expectedA = parse(R"({"name": "Plano perimétrico",
                                      "data": {"elements": [{"type": "TEXT"}]},
                                      "file_path": "laminas/a.vld"})");
    expectedA.insert("layout_id", a.layout_id);
    QJsonObject expectedB = parse(R"({"name": "Matriz", "data": {"blank": true},
                                      "auto_role": "matriz", "auto_target_lot_ref": "UUID:u0"})");
    expectedB.insert("layout_id", b.layout_id);
    EXPECT_EQ(records.at(0).toObject(), expectedA);
    EXPECT_EQ(records.at(1).toObject(), expectedB);
    EXPECT_EQ(doc.value("layout_design_data").toObject(), a.data);
    EXPECT_EQ(doc.value("layout_design_path").toString(), a.file_path);

    // No file path on the first entry: no "layout_design_path".
    p.layouts[0].file_path.clear();
    doc = QJsonObject();
    writeLayoutSections(p, doc, kNoPath);
    EXPECT_FALSE(doc.contains("layout_design_path"));
    EXPECT_TRUE(doc.contains("layout_design_data"));
}

TEST(LayoutSections, ReaderTakesDesignsOrTheLegacySingleLayout)
{
    struct Row {
        const char* name;
        const char* doc;
        QStringList names;
        QStringList paths;
    };
    const Row rows[] = {
        {"legacy_single_layout",
         R"({"layout_design_data": {"elements": []},
                                      "layout_design_path": "C:/planos/lamina.vld"})",
         {"Layout 1"},
         {"C:/planos/lamina.vld"}},
        {"legacy_without_path", R"({"layout_design_data": {"elements": []}})", {"Layout 1"}, {""}},
        {"legacy_data_not_an_object", R"({"layout_design_data": 5})", {"Layout 1"}, {""}},
        {"designs_win_over_legacy",
         R"({"layout_designs": [{"name": "A"}, 7, {"name": "B"}],
                                         "layout_design_data": {"x": 1},
                                         "layout_design_path": "ignored.vld"})",
         {"A", "B"},
         {"", ""}},
        {"designs_not_an_array",
         R"({"layout_designs": {"name": "A"},
                                      "layout_design_data": {"x": 1}})",
         {},
         {}},
        {"neither_key", R"({})", {}, {}},
        {"mistyped_members",
         R"({"layout_designs": [{"name": 3, "file_path": [],
                                  "data": "x", "auto_role": 1}]})",
         {""},
         {""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project p;
        p.layouts.append(Project::LayoutEntry()); // replaced by the reader
        readLayoutSections(p, parse(row.doc), kNoPath);
        QStringList names, paths;
        for (const Project::LayoutEntry& e : p.layouts) {
            names << e.name;
            paths << e.file_path;
            EXPECT_TRUE(isCanonicalUuidText(e.layout_id)) << e.layout_id.toStdString();
            EXPECT_TRUE(e.auto_role.isEmpty());
        }
        EXPECT_EQ(names, row.names);
        EXPECT_EQ(paths, row.paths);
    }

    Project legacy;
    readLayoutSections(legacy, parse(R"({"layout_design_data": {"elements": [1]}})"), kNoPath);
    ASSERT_EQ(legacy.layouts.size(), 1);
    EXPECT_EQ(legacy.layouts[0].data, parse(R"({"elements": [1]})"));
}

TEST(LayoutSections, EntryMembersAreReadAndRolesTrimmed)
{
    Project p;
    readLayoutSections(p, parse(R"({"layout_designs": [{
        "layout_id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "name": " Lámina 1 ",
        "data": {"elements": []}, "file_path": " a.vld ",
        "auto_role": "  matriz ", "auto_target_lot_ref": " H:7F "}]})"),
                       kNoPath);
    ASSERT_EQ(p.layouts.size(), 1);
    const Project::LayoutEntry& e = p.layouts[0];
    EXPECT_EQ(e.layout_id, QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
    EXPECT_EQ(e.name, QStringLiteral(" Lámina 1 "));
    EXPECT_EQ(e.file_path, QStringLiteral(" a.vld "));
    EXPECT_EQ(e.auto_role, QStringLiteral("matriz"));
    EXPECT_EQ(e.auto_target_lot_ref, QStringLiteral("H:7F"));
}

TEST(LayoutSections, LayoutIdsAreRepairedInListOrder)
{
    const QString upperBraced = QStringLiteral("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
    const QString lower = QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    QList<ProjectLayoutEntry> entries(5);
    entries[0].layout_id = upperBraced;
    entries[1].layout_id = upperBraced;                        // duplicate of the first
    entries[2].layout_id = QStringLiteral("lamina-principal"); // not a UUID
    entries[3].layout_id = QString();                          // missing
    entries[4].layout_id = QStringLiteral("{00000000-0000-0000-0000-000000000000}"); // null
    repairLayoutEntryIds(&entries);

    EXPECT_EQ(entries[0].layout_id, lower);
    QSet<QString> seen;
    for (int i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(isCanonicalUuidText(entries[i].layout_id))
            << entries[i].layout_id.toStdString();
        EXPECT_FALSE(seen.contains(entries[i].layout_id));
        seen.insert(entries[i].layout_id);
    }
    repairLayoutEntryIds(nullptr); // does nothing

    // The reader repairs the same way.
    Project p;
    readLayoutSections(p, parse(R"({"layout_designs": [
        {"layout_id": "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"},
        {"layout_id": "3f2504e0-4f89-11d3-9a0c-0305e82c3301"},
        {"layout_id": "no es un uuid"}]})"),
                       kNoPath);
    ASSERT_EQ(p.layouts.size(), 3);
    EXPECT_EQ(p.layouts[0].layout_id, lower);
    EXPECT_NE(p.layouts[1].layout_id, lower);
    EXPECT_TRUE(isCanonicalUuidText(p.layouts[1].layout_id));
    EXPECT_TRUE(isCanonicalUuidText(p.layouts[2].layout_id));
    EXPECT_NE(p.layouts[1].layout_id, p.layouts[2].layout_id);
}

TEST(LayoutSections, OlderLotReferencesBecomeCanonicalKeysOnLoad)
{
    struct Row {
        const char* name;
        const char* oldRef;
        const char* canonical;
    };
    const Row rows[] = {
        {"handle_of_lot_with_uuid", "H:H0", "UUID:u0"},
        {"lot_id_of_lot_with_uuid", "ID:L0", "UUID:u0"},
        {"uuid_already_canonical", "UUID:u0", "UUID:u0"},
        {"object_index", "OBJ:0", "UUID:u0"},
        {"idx_index_three", "IDX:3", "UUID:u3"},
        {"trimmed_uuid_form", "UUID:u3", "UUID:u3"},
        {"index_form_of_handle_lot", "INDEX:1", "H:H1"},
        {"lot_id_of_handle_lot", "ID:L1", "H:H1"},
        {"lot_id_of_positional_lot", "ID:L2", "OBJ:2"},
        {"idx_of_positional_lot", "IDX:2", "OBJ:2"},
        {"unknown_lot_left_alone", "H:ZZ", "H:ZZ"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString oldRef = QString::fromUtf8(row.oldRef);
        const QString canonical = QString::fromUtf8(row.canonical);
        QJsonObject design;
        design.insert("layout_lot_variants",
                      QJsonObject{{oldRef, parse(R"({"hidden_element_ids": ["e1"]})")}});
        design.insert("layout_lot_variants_enabled_refs", QJsonArray{oldRef});
        design.insert("layout_lot_variants_disabled_refs", QJsonArray{oldRef});
        design.insert("scale_text_mode",
                      QJsonObject{{"enabled", true},
                                  {"drivers_by_lot_ref", QJsonObject{{oldRef, "frente"}}},
                                  {"applied_scales_by_lot_ref", QJsonObject{{oldRef, 250}}}});
        design.insert("elements", QJsonArray{QJsonObject{{"type", "VIEWPORT"}}});
        QJsonObject doc;
        doc.insert("layout_designs", QJsonArray{QJsonObject{{"name", "A"}, {"data", design}}});

        Project p;
        p.lots = referenceLots();
        readLayoutSections(p, doc, kNoPath);
        ASSERT_EQ(p.layouts.size(), 1);
        const QJsonObject read = p.layouts[0].data;
        EXPECT_EQ(keys(read.value("layout_lot_variants")), QStringList{canonical});
        EXPECT_EQ(read.value("layout_lot_variants").toObject().value(canonical).toObject(),
                  parse(R"({"hidden_element_ids": ["e1"]})"));
        EXPECT_EQ(stringList(read.value("layout_lot_variants_enabled_refs")),
                  QStringList{canonical});
        EXPECT_EQ(stringList(read.value("layout_lot_variants_disabled_refs")),
                  QStringList{canonical});
        const QJsonObject scaleText = read.value("scale_text_mode").toObject();
        EXPECT_EQ(scaleText.value("drivers_by_lot_ref").toObject(),
                  (QJsonObject{{canonical, "frente"}}));
        EXPECT_EQ(scaleText.value("applied_scales_by_lot_ref").toObject(),
                  (QJsonObject{{canonical, 250}}));
        EXPECT_TRUE(scaleText.value("enabled").toBool());
        EXPECT_EQ(read.value("elements"), design.value("elements"));
    }
}

TEST(LayoutSections, MigrationKeepsEntriesAlreadyUnderTheCanonicalKey)
{
    QStringList oldRefs, canonical;
    appendLayoutLotReferenceMigration(referenceLots(), oldRefs, canonical);
    // Lot 0: H, ID, UUID, OBJ, IDX, INDEX; lot 1: H, ID, OBJ, IDX, INDEX; lot 2: ID, OBJ,
    // IDX, INDEX; lot 3: UUID (trimmed), OBJ, IDX, INDEX.
    const QStringList expectedOld = {"H:H0",    "ID:L0", "UUID:u0", "OBJ:0",  "IDX:0",
                                     "INDEX:0", "H:H1",  "ID:L1",   "OBJ:1",  "IDX:1",
                                     "INDEX:1", "ID:L2", "OBJ:2",   "IDX:2",  "INDEX:2",
                                     "UUID:u3", "OBJ:3", "IDX:3",   "INDEX:3"};
    EXPECT_EQ(oldRefs, expectedOld);
    ASSERT_EQ(canonical.size(), oldRefs.size());
    EXPECT_EQ(canonical.first(), QStringLiteral("UUID:u0"));
    EXPECT_EQ(canonical.at(6), QStringLiteral("H:H1"));
    EXPECT_EQ(canonical.at(11), QStringLiteral("OBJ:2"));
    EXPECT_EQ(canonical.last(), QStringLiteral("UUID:u3"));

    struct Row {
        const char* name;
        const char* variants;
        const char* expected;
    };
    const Row rows[] = {
        {"existing_canonical_entry_wins", R"({"IDX:0": {"v": "old"}, "UUID:u0": {"v": "new"}})",
         R"({"UUID:u0": {"v": "new"}})"},
        {"first_old_form_in_pair_order_wins", R"({"OBJ:0": {"v": "obj"}, "H:H0": {"v": "handle"}})",
         R"({"UUID:u0": {"v": "handle"}})"},
        {"other_keys_stay", R"({"IDX:1": {"v": 1}, "custom": {"v": 2}})",
         R"({"H:H1": {"v": 1}, "custom": {"v": 2}})"},
        {"positional_canonical_key_kept", R"({"OBJ:2": {"v": 2}})", R"({"OBJ:2": {"v": 2}})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject design;
        design.insert("layout_lot_variants", parse(row.variants));
        const QJsonObject migrated =
            layoutDesignWithCanonicalLotVariantRefs(design, oldRefs, canonical);
        EXPECT_EQ(migrated.value("layout_lot_variants").toObject(), parse(row.expected));
    }

    // Lists of different lengths change nothing.
    QJsonObject design;
    design.insert("layout_lot_variants", parse(R"({"IDX:0": {}})"));
    EXPECT_EQ(layoutDesignWithCanonicalLotVariantRefs(design, oldRefs, canonical.mid(1)), design);
}

TEST(LayoutSections, OrphanVariantsAreLeftOutOfTheWrittenCopyOnly)
{
    Project p;
    p.lots = {namedLot("u0", "", "")};
    Project::LayoutEntry entry;
    entry.data = parse(R"({
        "elements": [],
        "layout_lot_variants_schema": 1,
        "layout_lot_variants": {"UUID:u0": {"hidden_element_ids": ["a"]},
                                "UUID:borrado": {"hidden_element_ids": ["b"]},
                                "IDX:0": {"hidden_element_ids": ["c"]}},
        "layout_lot_variants_disabled_refs": ["UUID:borrado", "UUID:u0"],
        "layout_lot_variants_enabled_refs": ["UUID:borrado"]})");
    Project::LayoutEntry gone;
    gone.data = parse(R"({
        "layout_lot_variants_schema": 3,
        "layout_lot_variants": {"UUID:borrado": {}},
        "layout_lot_variants_disabled_refs": ["UUID:borrado"],
        "global_styles": {"centroid_text_rotation_deg": 15}})");
    p.layouts = {entry, gone};
    const QList<Project::LayoutEntry> before = p.layouts;

    QJsonObject doc;
    writeLayoutSections(p, doc, kNoPath);
    const QJsonArray records = doc.value("layout_designs").toArray();
    ASSERT_EQ(records.size(), 2);
    // IDX:0 is an older form of the live lot: it moves to UUID:u0, which already has
    // its own variant, so it disappears.
    EXPECT_EQ(records.at(0).toObject().value("data").toObject(), parse(R"({
        "elements": [],
        "layout_lot_variants_schema": 3,
        "layout_lot_variants": {"UUID:u0": {"hidden_element_ids": ["a"]}},
        "layout_lot_variants_disabled_refs": ["UUID:u0"]})"));
    EXPECT_EQ(records.at(1).toObject().value("data").toObject(), QJsonObject());
    EXPECT_EQ(doc.value("layout_design_data").toObject(),
              records.at(0).toObject().value("data").toObject());
    // The designs in memory still hold everything.
    EXPECT_EQ(p.layouts, before);

    // Pruning keeps every form by which a live lot may be named.
    QSet<QString> live = {QStringLiteral("UUID:u0"), QStringLiteral("ID:L0")};
    const QJsonObject stable = layoutDesignWithoutOrphanLotVariants(
        parse(R"({"layout_lot_variants": {"ID:L0": {"v": 1}, "H:x": {"v": 2}}})"), live);
    EXPECT_EQ(stable, parse(R"({"layout_lot_variants": {"ID:L0": {"v": 1}},
                                "layout_lot_variants_schema": 3})"));
    // A design without variant keys is left as it is.
    const QJsonObject plain = parse(R"({"elements": [1], "layout_lot_variants_schema": 1})");
    EXPECT_EQ(layoutDesignWithoutOrphanLotVariants(plain, live), plain);
}

TEST(LayoutSections, RetiredCentroidRotationStylesAreDropped)
{
    struct Row {
        const char* name;
        const char* design;
        const char* expected;
    };
    const Row rows[] = {
        {"other_styles_kept",
         R"({"global_styles": {"centroid_text_rotate_with_central": true,
                               "centroid_text_rotation_deg": 30, "vertex_text_height_mm": 2}})",
         R"({"global_styles": {"vertex_text_height_mm": 2}})"},
        {"emptied_styles_removed",
         R"({"global_styles": {"centroid_text_rotation_deg": 30}, "elements": []})",
         R"({"elements": []})"},
        {"styles_not_an_object", R"({"global_styles": [1]})", R"({"global_styles": [1]})"},
        {"no_styles", R"({"elements": []})", R"({"elements": []})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(layoutDesignWithoutLegacyCentroidTextRotationStyles(parse(row.design)),
                  parse(row.expected));

        // On reading, for designs and for the legacy single design alike.
        QJsonObject doc;
        doc.insert("layout_designs", QJsonArray{QJsonObject{{"data", parse(row.design)}}});
        Project p;
        readLayoutSections(p, doc, kNoPath);
        ASSERT_EQ(p.layouts.size(), 1);
        EXPECT_EQ(p.layouts[0].data, parse(row.expected));
        QJsonObject legacy;
        legacy.insert("layout_design_data", parse(row.design));
        readLayoutSections(p, legacy, kNoPath);
        ASSERT_EQ(p.layouts.size(), 1);
        EXPECT_EQ(p.layouts[0].data, parse(row.expected));

        // On writing, from a design that still holds them in memory.
        Project::LayoutEntry entry;
        entry.data = parse(row.design);
        p.layouts = {entry};
        QJsonObject written;
        writeLayoutSections(p, written, kNoPath);
        EXPECT_EQ(written.value("layout_design_data").toObject(), parse(row.expected));
    }
}

TEST(LayoutSections, AutoLayoutFlagAndDismissedRoles)
{
    struct Row {
        const char* name;
        const char* doc;
        bool flag;
        QStringList roles;
    };
    const Row rows[] = {
        {"trimmed_without_duplicates_or_blanks",
         R"({"subdivision_auto_layouts": true,
             "subdivision_auto_layouts_dismissed": [" matriz ", "matriz", "", 5, "Matriz"]})",
         true,
         {"matriz", "Matriz"}},
        {"flag_not_a_bool", R"({"subdivision_auto_layouts": "true"})", false, {}},
        {"roles_not_an_array", R"({"subdivision_auto_layouts_dismissed": "matriz"})", false, {}},
        {"missing", R"({})", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project p;
        p.subdivision_auto_layouts = true;
        p.subdivision_auto_layouts_dismissed = {QStringLiteral("previo")};
        readLayoutSections(p, parse(row.doc), kNoPath);
        EXPECT_EQ(p.subdivision_auto_layouts, row.flag);
        EXPECT_EQ(p.subdivision_auto_layouts_dismissed, row.roles);
    }
}

TEST(LayoutSections, DocumentRoundTripThroughTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("proyecto.vrk"));

    Project p;
    p.lots = {namedLot("aaaaaaaa-0000-4000-8000-000000000001", "7F", "L-1"),
              namedLot("bbbbbbbb-0000-4000-8000-000000000002", "80", "")};
    Project::LayoutEntry a;
    a.name = QStringLiteral("General");
    a.data = parse(R"({"elements": [{"type": "VIEWPORT"}],
                       "layout_lot_variants": {"IDX:1": {"hidden_element_ids": ["x"]},
                                               "H:7F": {"hidden_element_ids": ["y"]}},
                       "layout_lot_variants_enabled_refs": ["OBJ:0"]})");
    a.file_path = QStringLiteral("laminas/general.vld");
    Project::LayoutEntry b;
    b.name = QStringLiteral("Sublote");
    b.data = parse(R"({"blank": true})");
    b.auto_role = QStringLiteral("sublote");
    b.auto_target_lot_ref = QStringLiteral("H:80");
    p.layouts = {a, b};
    p.subdivision_auto_layouts = true;
    p.subdivision_auto_layouts_dismissed = {QStringLiteral("matriz")};
    ASSERT_TRUE(p.saveToJson(file));

    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    ASSERT_EQ(loaded.layouts.size(), 2);
    // The second sheet has no lot variants to carry over: it comes back whole. The
    // first one's variants are keyed anew, so its design is compared below.
    EXPECT_EQ(loaded.layouts[1], b);
    EXPECT_EQ(loaded.layouts[0].layout_id, a.layout_id);
    EXPECT_EQ(loaded.layouts[0].name, a.name);
    EXPECT_EQ(loaded.layouts[0].auto_role, a.auto_role);
    EXPECT_EQ(loaded.layouts[0].auto_target_lot_ref, a.auto_target_lot_ref);
    EXPECT_EQ(loaded.layouts[0].file_path, a.file_path);
    EXPECT_EQ(loaded.layouts[0].data, parse(R"({
        "elements": [{"type": "VIEWPORT"}],
        "layout_lot_variants_schema": 3,
        "layout_lot_variants": {"UUID:bbbbbbbb-0000-4000-8000-000000000002": {"hidden_element_ids": ["x"]},
                                "UUID:aaaaaaaa-0000-4000-8000-000000000001": {"hidden_element_ids": ["y"]}},
        "layout_lot_variants_enabled_refs": ["UUID:aaaaaaaa-0000-4000-8000-000000000001"]})"));
    EXPECT_TRUE(loaded.subdivision_auto_layouts);
    EXPECT_EQ(loaded.subdivision_auto_layouts_dismissed, p.subdivision_auto_layouts_dismissed);

    // Saving the loaded project writes the same layout sections.
    const QJsonObject first = p.serializeToJsonObject(file);
    const QJsonObject second = loaded.serializeToJsonObject(file);
    for (const char* key : {"layout_designs", "layout_design_data", "layout_design_path",
                            "subdivision_auto_layouts", "subdivision_auto_layouts_dismissed"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(first.contains(key));
        EXPECT_EQ(first.value(key), second.value(key));
    }
}

TEST(LayoutSections, EntrySettersRepairIdsAndKeepProfilesValid)
{
    Project p;
    p.annotation_profiles = {parse(R"({"id": "p1", "name": "Original"})"),
                             parse(R"({"id": "p2", "name": "Detalle"})")};
    p.active_annotation_profile_id = QStringLiteral("p1");

    Project::LayoutEntry first;
    first.layout_id = QStringLiteral("not-an-id");
    EXPECT_EQ(p.addLayoutEntry(first), 0);
    EXPECT_TRUE(isCanonicalUuidText(p.layouts[0].layout_id));
    EXPECT_EQ(p.layouts[0].data.value("annotation_profile_id").toString(), QStringLiteral("p1"));

    Project::LayoutEntry second;
    second.layout_id = p.layouts[0].layout_id.toUpper(); // same id in another case
    second.data = parse(R"({"annotation_profile_id": "p2"})");
    EXPECT_EQ(p.addLayoutEntry(second), 1);
    EXPECT_NE(p.layouts[1].layout_id, p.layouts[0].layout_id);
    EXPECT_EQ(p.layouts[1].data.value("annotation_profile_id").toString(), QStringLiteral("p2"));

    // A design naming an unknown profile keeps the entry's previous one, else the active.
    p.setLayoutEntryData(1, parse(R"({"annotation_profile_id": "borrado", "elements": []})"));
    EXPECT_EQ(p.layouts[1].data, parse(R"({"annotation_profile_id": "p2", "elements": []})"));
    p.layouts[0].data = parse(R"({"annotation_profile_id": "tambien-borrado"})");
    p.setLayoutEntryData(0, parse(R"({"elements": []})"));
    EXPECT_EQ(p.layouts[0].data, parse(R"({"annotation_profile_id": "p1", "elements": []})"));

    p.layouts[1].layout_id = p.layouts[0].layout_id;
    p.setLayoutEntryName(1, QStringLiteral("Detalle"));
    EXPECT_EQ(p.layouts[1].name, QStringLiteral("Detalle"));
    EXPECT_NE(p.layouts[1].layout_id, p.layouts[0].layout_id);

    const QList<Project::LayoutEntry> before = p.layouts;
    p.setLayoutEntryName(2, QStringLiteral("x"));
    p.setLayoutEntryName(-1, QStringLiteral("x"));
    p.setLayoutEntryData(2, QJsonObject());
    EXPECT_EQ(p.layouts, before);

    // Without an active profile the design is stored as given.
    Project plain;
    plain.addLayoutEntry(Project::LayoutEntry());
    EXPECT_EQ(plain.layouts[0].data, QJsonObject());

    // The single-layout setters create the first sheet when there is none.
    Project legacy;
    legacy.setLayoutDesignPath(QStringLiteral("a.vld"));
    ASSERT_EQ(legacy.layouts.size(), 1);
    EXPECT_EQ(legacy.layouts[0].name, QStringLiteral("Layout 1"));
    EXPECT_EQ(legacy.layouts[0].file_path, QStringLiteral("a.vld"));
    legacy.layouts[0].layout_id.clear();
    legacy.setLayoutDesignData(parse(R"({"blank": true})"));
    ASSERT_EQ(legacy.layouts.size(), 1);
    EXPECT_EQ(legacy.layouts[0].data, parse(R"({"blank": true})"));
    EXPECT_TRUE(isCanonicalUuidText(legacy.layouts[0].layout_id));
}

TEST(LayoutSections, CoordinateSystemSnapshotsFollowTheProject)
{
    Project p;
    Project::LayoutEntry withElements;
    withElements.data = parse(R"({"elements": [], "project_crs": {"utm_zone": 17}})");
    Project::LayoutEntry blank;
    blank.data = parse(R"({"blank": true})");
    Project::LayoutEntry pagesOnly;
    pagesOnly.data = parse(R"({"additional_pages": []})");
    Project::LayoutEntry noContent;
    noContent.data = parse(R"({"name": "x", "blank": false, "project_crs": {"utm_zone": 17}})");
    Project::LayoutEntry empty;
    p.layouts = {withElements, blank, pagesOnly, noContent, empty};

    // UTM 18 S on WGS 84 with a stored shift.
    p.datum_delta_e = 12.5;
    p.datum_delta_n = -3.0;
    p.syncLayoutProjectCrsSnapshots();
    const QJsonObject utm = parse(R"({"utm_zone": 18, "hemisphere": "S", "datum_id": "WGS84",
        "datum_label": "WGS 84", "is_projected": true, "projection_family": "UTM",
        "coordinate_mode": "utm", "datum_delta_e": 12.5, "datum_delta_n": -3.0})");
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.layouts[i].data.value("project_crs").toObject(), utm);
    }
    EXPECT_EQ(p.layouts[3].data, noContent.data);
    EXPECT_EQ(p.layouts[4].data, QJsonObject());

    // A local system names no projected system even when one is held.
    p.coordSystem.setLocal(true);
    p.coordSystem.projected_system_id = QStringLiteral("MAGNA_CTM12");
    p.datum_delta_e = p.datum_delta_n = 0.0;
    p.syncLayoutProjectCrsSnapshots();
    const QJsonObject local = p.layouts[0].data.value("project_crs").toObject();
    EXPECT_EQ(local.value("projection_family").toString(), QStringLiteral("LOCAL"));
    EXPECT_EQ(local.value("coordinate_mode").toString(), QStringLiteral("local"));
    EXPECT_FALSE(local.contains("projected_system_id"));
    EXPECT_EQ(local.value("datum_delta_e").toDouble(), 0.0);
    EXPECT_TRUE(local.contains("datum_delta_n"));

    // Zone 0 and not local: no usable system, the snapshots go.
    p.coordSystem = CoordSystemParams();
    p.coordSystem.zone = 0;
    p.syncLayoutProjectCrsSnapshots();
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(p.layouts[i].data.contains("project_crs"));
    }
    EXPECT_EQ(p.layouts[3].data, noContent.data);
    EXPECT_EQ(p.layouts[4].data, QJsonObject());
}
