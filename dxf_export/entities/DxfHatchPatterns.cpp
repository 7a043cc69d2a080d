#include "dxf_export/entities/DxfHatchPatterns.h"

#include "dxf_export/entities/DxfHatch.h"

#include <QJsonObject>

#include <cmath>
#include <initializer_list>

namespace Velmo
{

namespace
{

struct Family {
    double angle;
    double baseX;
    double shift;
    double spacing;
    std::initializer_list<double> dashes;
};

constexpr double kDegToRad = 0.017453292519943295;

const QStringList& catalogue()
{
    static const QStringList names{
        QStringLiteral("SOLID"),  QStringLiteral("ANSI31"), QStringLiteral("ANSI32"),
        QStringLiteral("ANSI33"), QStringLiteral("ANSI34"), QStringLiteral("ANSI35"),
        QStringLiteral("ANSI36"), QStringLiteral("ANSI37"), QStringLiteral("ANSI38")};
    return names;
}

QString normalized(const QString& name)
{
    return name.trimmed().toUpper();
}

QJsonObject record(const Family& f)
{
    const double c = std::cos(f.angle * kDegToRad);
    const double s = std::sin(f.angle * kDegToRad);
    QJsonArray dashes;
    for (const double d : f.dashes)
        dashes.append(d);
    QJsonObject line;
    line.insert(QLatin1String("angle"), f.angle);
    line.insert(QLatin1String("base"), DxfHatch::xy(QPointF(f.baseX, 0.0)));
    line.insert(QLatin1String("offset"),
                DxfHatch::xy(QPointF(f.shift * c - f.spacing * s, f.shift * s + f.spacing * c)));
    line.insert(QLatin1String("dashes"), dashes);
    return line;
}

QJsonArray build(std::initializer_list<Family> families)
{
    QJsonArray out;
    for (const Family& f : families)
        out.append(record(f));
    return out;
}

} // namespace

QJsonArray DxfHatchPatterns::lines(const QString& name)
{
    const QString n = normalized(name);
    // The base abscissas keep the rounded values the pattern files have always
    // carried, so that written patterns match those of other CAD programs.
    if (n == QLatin1String("ANSI31"))
        return build({{45, 0, 0, 3.175, {}}});
    if (n == QLatin1String("ANSI32"))
        return build({{45, 0, 0, 9.525, {}}, {45, 4.49013, 0, 9.525, {}}});
    if (n == QLatin1String("ANSI33"))
        return build({{45, 0, 0, 6.35, {}}, {45, 4.49013, 0, 6.35, {3.175, -1.5875}}});
    if (n == QLatin1String("ANSI34"))
        return build({{45, 0, 0, 19.05, {}},
                      {45, 4.49013, 0, 19.05, {}},
                      {45, 8.98026, 0, 19.05, {}},
                      {45, 13.4704, 0, 19.05, {}}});
    if (n == QLatin1String("ANSI35"))
        return build({{45, 0, 0, 6.35, {}}, {45, 4.49013, 0, 6.35, {7.9375, -1.5875, 0, -1.5875}}});
    if (n == QLatin1String("ANSI36"))
        return build({{45, 0, 5.55625, 3.175, {7.9375, -1.5875, 0, -1.5875}}});
    if (n == QLatin1String("ANSI37"))
        return build({{45, 0, 0, 3.175, {}}, {135, 0, 0, 3.175, {}}});
    if (n == QLatin1String("ANSI38"))
        return build({{45, 0, 0, 3.175, {}}, {135, 0, 6.35, 3.175, {7.9375, -4.7625}}});
    return QJsonArray();
}

QStringList DxfHatchPatterns::names()
{
    return catalogue();
}

bool DxfHatchPatterns::supported(const QString& name)
{
    return catalogue().contains(normalized(name));
}

double DxfHatchPatterns::repeatSpacing(const QString& name)
{
    const QJsonArray l = lines(name);
    if (l.isEmpty())
        return 1.0;
    const QJsonObject first = l.first().toObject();
    const double a = first.value(QLatin1String("angle")).toDouble(0.0) * kDegToRad;
    const QPointF o = DxfHatch::point(first.value(QLatin1String("offset")));
    return std::abs(-o.x() * std::sin(a) + o.y() * std::cos(a));
}

} // namespace Velmo
