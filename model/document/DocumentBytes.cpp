#include "model/document/DocumentBytes.h"

#include "model/document/ParallelWork.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace Velmo
{

namespace
{

// Blocks from this size on are worth backing with huge pages.
constexpr qsizetype kLargeBlock = 4 << 20;
constexpr quintptr kHugePage = 2 << 20;

// Asks for huge pages under the whole huge pages within [data, data + size), before
// anything there is touched. Only advice: the system may refuse it, which changes
// nothing but speed.
void adviseHugePages(char* data, qsizetype size)
{
    if (size < kLargeBlock)
        return;
    const auto start = (reinterpret_cast<quintptr>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end =
        (reinterpret_cast<quintptr>(data) + static_cast<quintptr>(size)) & ~(kHugePage - 1);
    if (end > start)
        (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

} // namespace

// ---- reading a file

QByteArray readWholeFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return {};
    }
    const qint64 size = file.size();
    if (size >= kLargeBlock && size < std::numeric_limits<qsizetype>::max() / 2) {
        // One byte more than the file holds, to notice a file that grew meanwhile.
        QByteArray bytes(static_cast<qsizetype>(size) + 1, Qt::Uninitialized);
        adviseHugePages(bytes.data(), bytes.size());
        const int fd = file.handle();
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *error = QString::fromLocal8Bit(std::strerror(errno));
                return {};
            }
            if (n == 0)
                break;
            done += n;
        }
        if (done < bytes.size()) {
            bytes.truncate(done);
            return bytes;
        }
        // The file grew while it was read: read it again as a whole.
        if (::lseek(fd, 0, SEEK_SET) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return {};
    }
    return bytes;
}

// ---- writing the document text

namespace
{

// Indented JSON has a line break only between tokens (a string writes its line breaks
// as escapes), and a member of the top-level object always starts a line with four
// spaces. So the text of an array held by a top-level member is found, and replaced,
// by this exact line content when the array is empty...
QByteArray emptyTopLevelArray(const QString& key)
{
    return QByteArrayLiteral("\n    \"") + key.toLatin1() + QByteArrayLiteral("\": [\n    ]");
}

// ...and its elements, written as QJsonDocument writes them at that depth, are what
// stands between the two ends of a one-member object holding them.
const QByteArray kWrapperStart = QByteArrayLiteral("{\n    \"a\": [\n");
const QByteArray kWrapperEnd = QByteArrayLiteral("\n    ]\n}\n");

// Keys that QJsonDocument writes as they are, without escapes.
bool isPlainKey(const QString& key)
{
    return !key.isEmpty() && std::all_of(key.cbegin(), key.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
               u == u'_';
    });
}

struct SplitSection {
    QString key;
    QJsonArray elements;
    ParallelWork::Ranges ranges;
    qsizetype firstTask = 0;
    qsizetype at = -1; // where its empty array stands in the text of the rest
};

} // namespace

QByteArray indentedDocumentBytes(const QJsonObject& document)
{
    std::vector<SplitSection> sections;
    QJsonObject rest = document;
    qsizetype tasks = 1; // the text of the rest of the document
    for (auto it = document.constBegin(); it != document.constEnd(); ++it) {
        if (!it.value().isArray() || !isPlainKey(it.key()))
            continue;
        QJsonArray elements = it.value().toArray();
        if (elements.size() < ParallelWork::kMinElementsToSplit)
            continue;
        SplitSection section{it.key(), elements, ParallelWork::Ranges(elements.size()), tasks};
        tasks += section.ranges.count;
        rest.insert(section.key, QJsonArray());
        sections.push_back(std::move(section));
    }
    if (sections.empty())
        return QJsonDocument(document).toJson(QJsonDocument::Indented);

    std::vector<QByteArray> texts(static_cast<size_t>(tasks));
    ParallelWork::runTasks(tasks, [&](qsizetype task) {
        if (task == 0) {
            texts[0] = QJsonDocument(rest).toJson(QJsonDocument::Indented);
            return;
        }
        const SplitSection& section = *std::prev(
            std::upper_bound(sections.cbegin(), sections.cend(), task,
                             [](qsizetype t, const SplitSection& s) { return t < s.firstTask; }));
        const qsizetype first = (task - section.firstTask) * section.ranges.size;
        const qsizetype last = std::min(section.elements.size(), first + section.ranges.size);
        QJsonArray part;
        for (qsizetype i = first; i < last; ++i)
            part.append(section.elements.at(i));
        texts[static_cast<size_t>(task)] =
            QJsonDocument(QJsonObject{{QLatin1String("a"), part}}).toJson(QJsonDocument::Indented);
    });

    // Every piece must have the shape the joining relies on; anything unexpected falls
    // back to writing the document in one piece.
    const QByteArray& restText = texts[0];
    qsizetype total = restText.size();
    for (SplitSection& section : sections) {
        const QByteArray marker = emptyTopLevelArray(section.key);
        section.at = restText.indexOf(marker);
        if (section.at < 0 || restText.indexOf(marker, section.at + 1) >= 0)
            return QJsonDocument(document).toJson(QJsonDocument::Indented);
        for (qsizetype t = 0; t < section.ranges.count; ++t) {
            const QByteArray& text = texts[static_cast<size_t>(section.firstTask + t)];
            if (!text.startsWith(kWrapperStart) || !text.endsWith(kWrapperEnd) ||
                text.size() <= kWrapperStart.size() + kWrapperEnd.size())
                return QJsonDocument(document).toJson(QJsonDocument::Indented);
            // The elements, and a line break after them (",\n" between ranges, "\n"
            // before the closing bracket).
            total += text.size() - kWrapperStart.size() - kWrapperEnd.size() + 2;
        }
        total -= 1;
    }
    std::sort(sections.begin(), sections.end(),
              [](const SplitSection& a, const SplitSection& b) { return a.at < b.at; });

    QByteArray bytes;
    bytes.reserve(total);
    adviseHugePages(bytes.data(), total);
    qsizetype copied = 0;
    for (const SplitSection& section : sections) {
        // The empty array's text ends with the line holding its closing bracket: the
        // elements go just before that line.
        const qsizetype closingLine = section.at + emptyTopLevelArray(section.key).size() - 5;
        bytes.append(restText.constData() + copied, closingLine - copied);
        for (qsizetype t = 0; t < section.ranges.count; ++t) {
            const QByteArray& text = texts[static_cast<size_t>(section.firstTask + t)];
            bytes.append(text.constData() + kWrapperStart.size(),
                         text.size() - kWrapperStart.size() - kWrapperEnd.size());
            bytes.append(t + 1 < section.ranges.count ? ",\n" : "\n");
        }
        copied = closingLine;
    }
    bytes.append(restText.constData() + copied, restText.size() - copied);
    Q_ASSERT(bytes.size() == total);
    return bytes;
}

} // namespace Velmo
