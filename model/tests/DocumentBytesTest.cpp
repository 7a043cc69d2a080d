// The project document's text is written in pieces on several threads and its files
// are read whole into huge-page memory; both must give exactly what the plain way
// (QJsonDocument in one piece, QFile::readAll) gives. A large document is also read
// with its sections split over threads: what it loads must be what one pass over
// each section loads.

#include "model/document/DocumentBytes.h"
#include "model/Project.h"
#include "model/document/CadRecords.h"
#include "model/document/ParallelWork.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace Velmo;

namespace
{

constexpr qsizetype kSplit = ParallelWork::kMinElementsToSplit;

// `count` elements of the kinds a document holds: records with nested objects and
// arrays, and now and then a bare scalar, an empty object or an empty array.
QJsonArray elements(qsizetype count, int seed)
{
    QJsonArray array;
    for (qsizetype i = 0; i < count; ++i) {
        switch ((i + seed) % 7) {
        case 0:
            array.append(static_cast<double>(i) * 0.1);
            break;
        case 1:
            array.append(QJsonObject());
            break;
        case 2:
            array.append(QJsonArray());
            break;
        default:
            array.append(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("E_%1").arg(i)},
                {QStringLiteral("pos"), QJsonArray{500000.0 + i * 0.001, 8650000.25, -3.5}},
                {QStringLiteral("extra"),
                 QJsonObject{{QStringLiteral("vacio"), QJsonArray()},
                             {QStringLiteral("lista"), QJsonArray{1, QJsonArray{2, 3}, true}}}},
            });
        }
    }
    return array;
}

// Values whose text takes escapes or unusual number forms.
QJsonArray awkwardValues(qsizetype count)
{
    const QJsonValue values[] = {
        QStringLiteral("línea 1\nlínea 2"),
        QStringLiteral("comillas \" y barra \\"),
        QStringLiteral("control \x01 y tab \t"),
        QStringLiteral("ñandú 😀"),
        QString(),
        QJsonValue(QJsonValue::Null),
        true,
        false,
        0,
        -1,
        1e300,
        -2.5e-7,
        9007199254740993.0,
        std::numeric_limits<double>::max(),
        QJsonObject{{QStringLiteral("a\"b"), QStringLiteral("c\nd")}},
    };
    QJsonArray array;
    for (qsizetype i = 0; i < count; ++i)
        array.append(values[i % std::size(values)]);
    return array;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<ausente>");
    return file.readAll();
}

} // namespace

TEST(DocumentBytes, TextWrittenInPiecesIsQJsonDocumentsOwn)
{
    struct Case {
        const char* name;
        QJsonObject document;
    };
    const Case cases[] = {
        {"no_large_array", QJsonObject{{"a", 1}, {"lotes", elements(5, 0)}}},
        {"large_array_first_member",
         QJsonObject{{"aaa", elements(3 * kSplit + 17, 1)}, {"zzz", 1}}},
        {"large_array_last_member",
         QJsonObject{{"aaa", QStringLiteral("x")}, {"zzz", elements(2 * kSplit, 2)}}},
        {"large_array_only_member", QJsonObject{{"solo", elements(kSplit + 1, 3)}}},
        {"two_large_arrays_side_by_side", QJsonObject{{"a", elements(kSplit, 4)},
                                                      {"b", elements(4 * kSplit + 3, 5)},
                                                      {"c", QJsonObject()}}},
        {"one_element_below_the_split", QJsonObject{{"a", elements(kSplit - 1, 6)}}},
        {"escapes_and_number_forms", QJsonObject{{"valores", awkwardValues(2 * kSplit + 5)}}},
        // Written whole: a key that takes escapes, and an array below the top level.
        {"large_array_under_a_key_with_escapes",
         QJsonObject{{"a\"b", elements(kSplit + 2, 0)}, {"c", 1}}},
        {"large_array_below_the_top_level",
         QJsonObject{{"x", QJsonObject{{"y", elements(kSplit + 2, 1)}}}}},
        // An empty array under the same key one level down looks like the large one's
        // place but for its indentation.
        {"same_key_empty_one_level_down",
         QJsonObject{{"big", elements(kSplit + 9, 2)},
                     {"otro", QJsonObject{{"big", QJsonArray()}}},
                     {"tambien", QJsonArray{QJsonObject{{"big", QJsonArray()}}}}}},
        {"empty_document", QJsonObject()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QByteArray expected = QJsonDocument(row.document).toJson(QJsonDocument::Indented);
        const QByteArray written = indentedDocumentBytes(row.document);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected)
            << "first difference at byte "
            << std::mismatch(written.cbegin(), written.cend(), expected.cbegin(), expected.cend())
                       .first -
                   written.cbegin();
    }
}

TEST(DocumentBytes, ReadsWholeFilesOfAnySize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Above and below the size from which files go to huge-page memory, and one that
    // ends on a huge-page boundary.
    const qsizetype sizes[] = {0, 1, 4096, (4 << 20) - 1, 4 << 20, (6 << 20) + 12345, 8 << 20};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + size) % 251);
        const QString path = dir.filePath(QStringLiteral("f%1").arg(size));
        writeFile(path, bytes);
        QString error;
        const QByteArray read = readWholeFile(path, &error);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        EXPECT_EQ(read.size(), size);
        EXPECT_TRUE(read == bytes);
    }

    const QString unreadable[] = {dir.filePath(QStringLiteral("no_existe")), dir.path()};
    for (const QString& path : unreadable) {
        SCOPED_TRACE(qPrintable(path));
        QString error;
        EXPECT_TRUE(readWholeFile(path, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

// A project large enough for every section to be split over threads, with the cases
// whose outcome depends on the order of the elements: repeated and missing CAD ids,
// repeated and unusable survey point identities, across the places where a section is
// split.
class LargeDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (int i = 0; i < 3 * kSplit; ++i) {
            Lot lot;
            lot.display_name = QStringLiteral("Lote %1").arg(i + 1);
            lot.layer = QStringLiteral("Manzana %1").arg(i / 100);
            for (int k = 0; k < 4; ++k) {
                Vertex v;
                v.pos = {500000.0 + 20.0 * i + 10.0 * (k == 1 || k == 2),
                         8650000.0 + 10.0 * (k >= 2), 0.0};
                v.id = QStringLiteral("P%1").arg(k + 1);
                lot.vertices.append(v);
            }
            m_project.lots.append(lot);
        }
        for (int i = 0; i < 3 * kSplit + 7; ++i) {
            Project::LineData line;
            line.id = QStringLiteral("CAD_%1").arg(i);
            line.layer = QStringLiteral("Base");
            Vertex a, b;
            a.pos = {double(i), 0.0, 0.0};
            b.pos = {double(i), 5.0, 0.0};
            line.vertices = {a, b};
            m_project.lines.append(line);
        }
        const qsizetype last = m_project.lines.size() - 1;
        m_project.lines[1].id = QStringLiteral("repetido");
        m_project.lines[kSplit + 3].id = QStringLiteral("REPETIDO"); // same once case-folded
        m_project.lines[5].id.clear();
        m_project.lines[last].id = QStringLiteral("CAD_2");
        // Takes the name a repaired id would get.
        m_project.lines[kSplit + 4].id = QStringLiteral("CAD_BASE_%1").arg(kSplit + 4);

        for (int i = 0; i < 2 * kSplit + 1; ++i) {
            SurveyPoint point;
            point.name = QStringLiteral("PT%1").arg(i);
            point.x = i;
            point.y = -i;
            m_project.survey_points.append(point);
        }
        m_project.survey_points[kSplit + 1].uuid = m_project.survey_points[2].uuid;
        m_project.survey_points[7].uuid = QStringLiteral("no es un uuid");
        m_project.rebuildLayerRegistry();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    Project m_project;
};

TEST_F(LargeDocument, SavedBytesAreTheIndentedTextOfTheDocument)
{
    const QString file = path(QStringLiteral("grande.vrk"));
    ASSERT_TRUE(m_project.saveToJson(file));
    const QByteArray saved = fileBytes(file);
    const QJsonObject document = QJsonDocument::fromJson(saved).object();
    ASSERT_EQ(document.value(QStringLiteral("poligonos_data")).toArray().size(), 3 * kSplit);
    EXPECT_TRUE(QJsonDocument(document).toJson(QJsonDocument::Indented) == saved);

    const QJsonObject composed = m_project.serializeToJsonObject(file);
    EXPECT_TRUE(indentedDocumentBytes(composed) ==
                QJsonDocument(composed).toJson(QJsonDocument::Indented));
}

TEST_F(LargeDocument, LoadsWhatOnePassOverEachSectionReads)
{
    const QString file = path(QStringLiteral("grande.vrk"));
    ASSERT_TRUE(m_project.saveToJson(file));
    const QJsonObject document = QJsonDocument::fromJson(fileBytes(file)).object();

    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));

    const QJsonArray lotRecords = document.value(QStringLiteral("poligonos_data")).toArray();
    ASSERT_EQ(loaded.lots.size(), lotRecords.size());
    for (qsizetype i = 0; i < lotRecords.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.lotToJson(loaded.lots[i]),
                  loaded.lotToJson(loaded.lotFromJson(lotRecords[i].toObject())));
    }

    // CAD entities: read one after the other, ids repaired as they come.
    const QJsonArray lineRecords = document.value(QStringLiteral("lineas_data")).toArray();
    ASSERT_EQ(loaded.lines.size(), lineRecords.size());
    SectionIdRepair ids(QStringLiteral("CAD_BASE"));
    for (qsizetype i = 0; i < lineRecords.size(); ++i) {
        SCOPED_TRACE(i);
        const Project::LineData expected =
            cadLineFromJson(lineRecords[i].toObject(), static_cast<int>(i), ids);
        EXPECT_EQ(cadLineToJson(loaded.lines[i]), cadLineToJson(expected));
    }
    EXPECT_EQ(loaded.lines[1].id, QStringLiteral("repetido"));
    EXPECT_EQ(loaded.lines[kSplit + 3].id, QStringLiteral("CAD_BASE_%1").arg(kSplit + 4));
    EXPECT_EQ(loaded.lines[kSplit + 4].id, QStringLiteral("CAD_BASE_%1").arg(kSplit + 5));
    EXPECT_EQ(loaded.lines[5].id, QStringLiteral("CAD_BASE_6"));
    EXPECT_EQ(loaded.lines.last().id,
              QStringLiteral("CAD_BASE_%1").arg(loaded.lines.size())); // "CAD_2" is taken

    // Survey points: the first holder of an identity keeps it, a repeat or an unusable
    // one gets a fresh one.
    ASSERT_EQ(loaded.survey_points.size(), m_project.survey_points.size());
    QSet<QString> seen;
    for (qsizetype i = 0; i < loaded.survey_points.size(); ++i) {
        SCOPED_TRACE(i);
        const QString& uuid = loaded.survey_points[i].uuid;
        EXPECT_FALSE(seen.contains(uuid));
        seen.insert(uuid);
        EXPECT_EQ(loaded.survey_points[i].name, m_project.survey_points[i].name);
        if (i != kSplit + 1 && i != 7) {
            EXPECT_EQ(uuid, m_project.survey_points[i].uuid);
        }
    }
    EXPECT_NE(loaded.survey_points[kSplit + 1].uuid, m_project.survey_points[2].uuid);
    EXPECT_EQ(loaded.survey_points[7].uuid.size(), 36);
}

// The integrity check of every lot record runs in the same pass that reads it: one
// unreadable record anywhere refuses the whole document, and the load falls back to
// the backup.
TEST_F(LargeDocument, OneUnreadableLotAnywhereRefusesTheDocument)
{
    const QString file = path(QStringLiteral("grande.vrk"));
    ASSERT_TRUE(m_project.saveToJson(file));
    ASSERT_TRUE(QFile::copy(file, file + QStringLiteral(".bak")));
    m_project.lots.removeLast();
    const QJsonObject good = m_project.serializeToJsonObject(file);

    for (const qsizetype bad : {qsizetype(0), kSplit + 1, 3 * kSplit - 2}) {
        SCOPED_TRACE(bad);
        QJsonObject damaged = good;
        QJsonArray records = damaged.value(QStringLiteral("poligonos_data")).toArray();
        QJsonObject record = records[bad].toObject();
        record.insert(QStringLiteral("qa_annotations_v1"), QStringLiteral("roto"));
        records[bad] = record;
        damaged.insert(QStringLiteral("poligonos_data"), records);
        writeFile(file, QJsonDocument(damaged).toJson(QJsonDocument::Indented));

        Project loaded;
        ASSERT_TRUE(loaded.loadFromJson(file));
        EXPECT_EQ(loaded.lots.size(), 3 * kSplit); // the backup's lots
        // The damaged file was set aside and the backup put in its place.
        EXPECT_EQ(fileBytes(file), fileBytes(file + QStringLiteral(".bak")));
        const QStringList quarantined =
            QDir(m_dir.path()).entryList({QStringLiteral("grande.vrk.corrupt-*")}, QDir::Files);
        EXPECT_FALSE(quarantined.isEmpty());
        for (const QString& name : quarantined)
            QFile::remove(path(name));
    }
}
