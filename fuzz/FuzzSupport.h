#pragma once

// Support shared by the fuzz targets of this folder: quiet logging, a failure that
// libFuzzer records as a crash, and the byte round trip every saved record goes through.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace VelmoFuzz
{

// Readers log a warning for each value they skip; on millions of inputs that output
// would drown the fuzzer's own. Fatal messages still abort.
inline void quietMessages()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            std::abort();
        }
    });
}

// A broken invariant: printed with what the input produced, then a crash for libFuzzer.
[[noreturn]] inline void fail(const char* what, const QByteArray& detail = {})
{
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.constData());
    std::abort();
}

// The object of `bytes`, or false when they are not a JSON object.
inline bool parseObject(const uint8_t* data, size_t size, QJsonObject& out)
{
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!doc.isObject())
        return false;
    out = doc.object();
    return true;
}

// A record as the saved file holds it: written as bytes and parsed again.
inline QJsonObject throughBytes(const QJsonObject& object)
{
    return QJsonDocument::fromJson(QJsonDocument(object).toJson(QJsonDocument::Compact)).object();
}

inline QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A private folder for the targets that need files, in memory where the system has one.
inline QString scratchFolder(const char* name)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm")
                             : QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString path = QStringLiteral("%1/velmo-fuzz-%2-%3")
                             .arg(base, QLatin1String(name))
                             .arg(QCoreApplication::applicationPid());
    QDir().mkpath(path);
    return path;
}

// Reading what a record writes (through its bytes) must write the same record again.
// Compared through what is written: the records' operator== compares lists with Qt
// 6.4's QList ==, which hands memcmp a null pointer for two empty lists (one allocated,
// one not), a report of the sanitizer about Qt's header rather than about the reader.
template <typename Record> void expectRoundTrip(const Record& record, const char* what)
{
    const QJsonObject written = throughBytes(record.toJson());
    const Record back = Record::fromJson(written);
    const QJsonObject again = throughBytes(back.toJson());
    if (again != written)
        fail(what, compact(written) + "\n---\n" + compact(again));
}

} // namespace VelmoFuzz
