#include "lots/LotBearings.h"

#include "geodesy/GeodeticMeasure.h"
#include "geodesy/InjectedMeasure.h"
#include "model/Lot.h"

#include <cmath>

namespace Velmo
{
namespace
{

constexpr double kCoincident = 1e-10;
// The reports' own degrees-per-radian factor; kept literally so that azimuths agree
// with theirs to the last bit.
constexpr double kDegreesPerRadian = 57.29577951308232;

} // namespace

QString formatBearingLikePython(const Vec3& from, const Vec3& to, const QString& language)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // A non-finite difference has no direction; truncating it to degrees would be
    // undefined behaviour.
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return QStringLiteral("-");
    if (std::abs(dx) < kCoincident && std::abs(dy) < kCoincident)
        return QStringLiteral("-");

    const QString west =
        language == QLatin1String("en") ? QStringLiteral("W") : QStringLiteral("O");
    double azimuth = std::atan2(dx, dy) * kDegreesPerRadian;
    if (azimuth < 0.0)
        azimuth += 360.0;

    QString first;
    QString last;
    double d = 0.0;
    if (azimuth < 90.0) {
        first = QStringLiteral("N");
        last = QStringLiteral("E");
        d = azimuth;
    } else if (azimuth < 180.0) {
        first = QStringLiteral("S");
        last = QStringLiteral("E");
        d = 180.0 - azimuth;
    } else if (azimuth < 270.0) {
        first = QStringLiteral("S");
        last = west;
        d = azimuth - 180.0;
    } else {
        first = QStringLiteral("N");
        last = west;
        d = 360.0 - azimuth;
    }

    int degrees = int(d);
    const double m = (d - degrees) * 60.0;
    int minutes = int(m);
    double seconds = GeodeticMeasure::roundMeasure((m - minutes) * 60.0, 2);
    if (seconds >= 60.0) {
        seconds = 0.0;
        minutes += 1;
        if (minutes >= 60) {
            minutes = 0;
            degrees += 1;
        }
    }

    QString secondsText = QString::number(seconds, 'f', 2);
    if (secondsText.size() <= 4)
        secondsText = secondsText.rightJustified(5, QLatin1Char('0'));

    // Built by concatenation: this runs once per side of every table and label.
    QString text;
    text.reserve(24);
    text += first;
    text += QLatin1Char(' ');
    text += QString::number(degrees);
    text += QChar(0x00B0); // degree sign
    if (minutes < 10)
        text += QLatin1Char('0');
    text += QString::number(minutes);
    text += QLatin1Char('\'');
    text += secondsText;
    text += QLatin1String("\" ");
    text += last;
    return text;
}

double roundedSegmentLengthSumLikePython(
    const QList<Vertex>& ring, int decimals,
    const std::function<double(const Vertex&, const Vertex&)>& lengthFn)
{
    const qsizetype n = ring.size();
    if (n < 2)
        return 0.0;
    const int places = std::max(decimals, 0);
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& a = ring.at(i);
        const Vertex& b = ring.at((i + 1) % n);
        const double length =
            lengthFn ? lengthFn(a, b) : InjectedMeasure::planarSegmentLength(a, b);
        sum += GeodeticMeasure::roundMeasure(length, places);
    }
    return sum;
}

double planarRingPathLength(const QList<Vertex>& ring, int from, int to, int direction)
{
    const int n = int(ring.size());
    if (from == to)
        return 0.0;
    if (n == 0 || from < 0 || from >= n || to < 0 || to >= n || (direction != 1 && direction != -1))
        return 0.0;

    double length = 0.0;
    int k = from;
    if (direction == 1) {
        while (k != to) {
            const int next = (k + 1) % n;
            length += InjectedMeasure::planarSegmentLength(ring.at(k), ring.at(next));
            k = next;
        }
    } else {
        while (k != to) {
            const int previous = (k - 1 + n) % n;
            length += InjectedMeasure::planarSegmentLength(ring.at(previous), ring.at(k));
            k = previous;
        }
    }
    return length;
}

QString Lot::calcBearing(const Vec3& from, const Vec3& to, const QString& language)
{
    return formatBearingLikePython(from, to, language);
}

} // namespace Velmo
