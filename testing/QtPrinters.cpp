#include "testing/QtPrinters.h"

#include <QJsonDocument>

#include <charconv>

void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(QChar c, std::ostream* os)
{
    PrintTo(QString(c), os);
    *os << " (U+" << QString::number(c.unicode(), 16).rightJustified(4, u'0').toStdString() << ')';
}

void PrintTo(QLatin1Char c, std::ostream* os)
{
    PrintTo(QChar(c), os);
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

void PrintTo(const QPointF& p, std::ostream* os)
{
    *os << '(';
    VelmoTest::printNumber(p.x(), os);
    *os << ", ";
    VelmoTest::printNumber(p.y(), os);
    *os << ')';
}

void PrintTo(const QSizeF& s, std::ostream* os)
{
    VelmoTest::printNumber(s.width(), os);
    *os << " x ";
    VelmoTest::printNumber(s.height(), os);
}

void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}

void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << " x " << s.height();
}

void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << "[x ";
    VelmoTest::printNumber(r.left(), os);
    *os << "..";
    VelmoTest::printNumber(r.right(), os);
    *os << ", y ";
    VelmoTest::printNumber(r.top(), os);
    *os << "..";
    VelmoTest::printNumber(r.bottom(), os);
    *os << ']';
}

void PrintTo(const QLineF& l, std::ostream* os)
{
    PrintTo(l.p1(), os);
    *os << "-";
    PrintTo(l.p2(), os);
}

void PrintTo(const QPainterPath& path, std::ostream* os)
{
    *os << "path of " << path.elementCount() << " elements in ";
    PrintTo(path.boundingRect(), os);
}

void PrintTo(const QColor& c, std::ostream* os)
{
    if (!c.isValid()) {
        *os << "invalid QColor";
        return;
    }
    *os << c.name(QColor::HexArgb).toStdString();
}

void PrintTo(const QUuid& u, std::ostream* os)
{
    *os << u.toString(QUuid::WithoutBraces).toStdString();
}

void PrintTo(const QDateTime& t, std::ostream* os)
{
    if (!t.isValid()) {
        *os << "invalid QDateTime";
        return;
    }
    *os << t.toString(Qt::ISODateWithMs).toStdString();
    if (t.timeSpec() == Qt::LocalTime)
        *os << " (local time)";
}

void PrintTo(const QJsonValue& v, std::ostream* os)
{
    switch (v.type()) {
    case QJsonValue::Object:
        PrintTo(v.toObject(), os);
        return;
    case QJsonValue::Array:
        PrintTo(v.toArray(), os);
        return;
    case QJsonValue::Undefined:
        *os << "undefined";
        return;
    default:
        // A scalar: the compact text of a one-element array, without the brackets.
        const QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        *os << text.mid(1, text.size() - 2).toStdString();
    }
}

void PrintTo(const QJsonValueConstRef& v, std::ostream* os)
{
    PrintTo(QJsonValue(v), os);
}

void PrintTo(const QJsonValueRef& v, std::ostream* os)
{
    PrintTo(QJsonValue(v), os);
}

void PrintTo(const QJsonObject& o, std::ostream* os)
{
    *os << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

void PrintTo(const QJsonArray& a, std::ostream* os)
{
    *os << QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

namespace VelmoTest
{

void printNumber(double value, std::ostream* os)
{
    char text[64];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    os->write(text, end.ptr - text);
}

} // namespace VelmoTest

namespace Velmo
{

void PrintTo(const Vec3& v, std::ostream* os)
{
    *os << '(';
    VelmoTest::printNumber(v.x, os);
    *os << ", ";
    VelmoTest::printNumber(v.y, os);
    *os << ", ";
    VelmoTest::printNumber(v.z, os);
    *os << ')';
}

void PrintTo(const Vertex& v, std::ostream* os)
{
    VelmoTest::FieldPrinter f(os);
    f("id", v.id);
    f("pos", v.pos);
    f("bulge", v.bulge);
    f("has_pos_pre_conversion", v.has_pos_pre_conversion);
    f("pos_pre_conversion", v.pos_pre_conversion);
    f("qa_vertex_id", v.qa_vertex_id);
}

} // namespace Velmo
