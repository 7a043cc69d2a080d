#pragma once

// Readable GoogleTest output for the values the tests compare: Qt values, points and
// vertices, and every project record with a JSON form. The build puts it in front of
// every file of a program that links velmo_testing, so that all files of a program
// print a type alike; a test file still includes it to say what it uses.
//
// Printers of the records in model/ that have no JSON form of their own live in
// testing/model/RecordPrinters.h.

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1Char>
#include <QLineF>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <concepts>
#include <ostream>
#include <type_traits>

// Qt's classes live in the global namespace, where GoogleTest finds these.
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(QChar c, std::ostream* os);
void PrintTo(QLatin1Char c, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QPointF& p, std::ostream* os);
void PrintTo(const QSizeF& s, std::ostream* os);
void PrintTo(const QRectF& r, std::ostream* os);
// Integer rectangles as x, y, width x height (window geometry).
void PrintTo(const QRect& r, std::ostream* os);
void PrintTo(const QSize& s, std::ostream* os);
void PrintTo(const QLineF& l, std::ostream* os);
// Its element count and bounding rectangle.
void PrintTo(const QPainterPath& path, std::ostream* os);
void PrintTo(const QColor& c, std::ostream* os);
void PrintTo(const QUuid& u, std::ostream* os);
void PrintTo(const QDateTime& t, std::ostream* os);
void PrintTo(const QJsonValue& v, std::ostream* os);
void PrintTo(const QJsonValueConstRef& v, std::ostream* os);
void PrintTo(const QJsonValueRef& v, std::ostream* os);
void PrintTo(const QJsonObject& o, std::ostream* os);
void PrintTo(const QJsonArray& a, std::ostream* os);

// Maps print their keys too (GoogleTest's container printer shows only the values).
template <typename K, typename V> void PrintTo(const QMap<K, V>& map, std::ostream* os)
{
    *os << '{';
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        *os << (it == map.cbegin() ? " " : ", ") << ::testing::PrintToString(it.key()) << ": "
            << ::testing::PrintToString(it.value());
    *os << (map.isEmpty() ? "}" : " }");
}

// In key order, so that equal hashes print alike.
template <typename K, typename V> void PrintTo(const QHash<K, V>& hash, std::ostream* os)
{
    QMap<K, V> sorted;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        sorted.insert(it.key(), it.value());
    PrintTo(sorted, os);
}

namespace VelmoTest
{

// A double as the shortest text that reads back to the same value: records compared
// exactly can differ in the last digit.
void printNumber(double value, std::ostream* os);

// Prints a record as "{name: value, ...}" with GoogleTest's printer for each member,
// so that a failed comparison of two whole records shows which member differs:
//     VelmoTest::FieldPrinter f(os);
//     f("id", r.id);
//     f("width", r.width);
class FieldPrinter
{
public:
    explicit FieldPrinter(std::ostream* os) : m_os(os) { *m_os << '{'; }
    ~FieldPrinter() { *m_os << '}'; }
    FieldPrinter(const FieldPrinter&) = delete;
    FieldPrinter& operator=(const FieldPrinter&) = delete;

    template <typename T> FieldPrinter& operator()(const char* name, const T& value)
    {
        *m_os << (m_first ? "" : ", ") << name << ": ";
        m_first = false;
        if constexpr (std::is_floating_point_v<T>)
            printNumber(value, m_os);
        else if constexpr (std::is_enum_v<T>)
            *m_os << static_cast<long long>(value);
        else
            *m_os << ::testing::PrintToString(value);
        return *this;
    }

private:
    std::ostream* m_os;
    bool m_first = true;
};

} // namespace VelmoTest

namespace Velmo
{

void PrintTo(const Vec3& v, std::ostream* os);
void PrintTo(const Vertex& v, std::ostream* os);

// Scoped enumerations print as their number (GoogleTest would show their bytes).
template <typename Enum>
requires std::is_enum_v<Enum>
void PrintTo(const Enum& value, std::ostream* os)
{
    *os << static_cast<long long>(value);
}

// A record with a JSON form prints as that form. Two records that differ only in a
// member the JSON form leaves out print alike.
template <typename Record>
requires requires(const Record& r)
{
    {
        r.toJson()
        } -> std::convertible_to<QJsonObject>;
}
void PrintTo(const Record& record, std::ostream* os)
{
    ::PrintTo(QJsonObject(record.toJson()), os);
}

} // namespace Velmo
