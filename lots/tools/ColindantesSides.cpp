#include "cad/geometry/BulgeArc.h"
#include "lots/tools/ColindantesDetector.h"

#include <cmath>

namespace Velmo
{
namespace
{

bool isSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('.');
}

bool startsWithWord(const QString& text, const QString& word)
{
    if (text.size() < word.size())
        return false;
    if (QStringView(text).left(word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    return text.size() == word.size() || isSeparator(text.at(word.size()));
}

bool endsWithWord(const QString& text, const QString& word)
{
    if (text.size() < word.size())
        return false;
    if (QStringView(text).right(word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    return text.size() == word.size() || isSeparator(text.at(text.size() - word.size() - 1));
}

// Row: the front direction; column: the visual side; entry: its cardinal side.
constexpr int table[4][4] = {
    {0, 2, 3, 1},
    {1, 3, 0, 2},
    {2, 0, 1, 3},
    {3, 1, 2, 0},
};

} // namespace

bool ColindantesDetector::isPlaceholderColindante(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QStringLiteral("Colindante") || t == QStringLiteral("Colindante.");
}

QString formatDetectedColindanteName(const QString& name, const QString& prefix,
                                     const QString& suffix, ColindantesTextCaseMode mode)
{
    QString n = name.simplified();
    if (n.isEmpty())
        return QString();
    const QString p = prefix.simplified();
    const QString s = suffix.simplified();
    if (!p.isEmpty() && !startsWithWord(n, p))
        n = p + QLatin1Char(' ') + n;
    if (!s.isEmpty() && !endsWithWord(n, s))
        n = n + QLatin1Char(' ') + s;
    return applyColindantesTextCase(n, mode);
}

ColindantesDetector::CardinalDir ColindantesDetector::visualToCardinal(VisualDir visual,
                                                                       CardinalDir front)
{
    if (front < 0 || front > 3 || visual < 0 || visual > 3)
        return NORTE;
    return CardinalDir(table[front][visual]);
}

ColindantesDetector::VisualDir ColindantesDetector::cardinalToVisual(CardinalDir side,
                                                                     CardinalDir front)
{
    if (front < 0 || front > 3)
        return FRENTE;
    for (int column = 0; column < 4; ++column) {
        if (table[front][column] == side)
            return VisualDir(column);
    }
    return FRENTE;
}

QString ColindantesDetector::cardinalToString(CardinalDir side)
{
    switch (side) {
    case NORTE:
        return QStringLiteral("NORTE");
    case ESTE:
        return QStringLiteral("ESTE");
    case SUR:
        return QStringLiteral("SUR");
    case OESTE:
        return QStringLiteral("OESTE");
    }
    return QString();
}

QString ColindantesDetector::visualToString(VisualDir side)
{
    switch (side) {
    case FRENTE:
        return QStringLiteral("FRENTE");
    case FONDO:
        return QStringLiteral("FONDO");
    case DERECHA:
        return QStringLiteral("DERECHA");
    case IZQUIERDA:
        return QStringLiteral("IZQUIERDA");
    }
    return QString();
}

ColindantesDetector::CardinalDir ColindantesDetector::segmentCardinal(const Vec3& a, const Vec3& b)
{
    double theta = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
    if (std::isnan(theta))
        return ESTE;
    if (theta < 0.0)
        theta += 360.0;
    if (theta >= 315.0 || theta < 45.0)
        return SUR;
    if (theta < 135.0)
        return OESTE;
    if (theta < 225.0)
        return NORTE;
    return ESTE;
}

QPointF segmentOutwardNormalByWinding(const QList<Vertex>& ring, int index,
                                      const QPointF& reference)
{
    const int n = int(ring.size());
    if (n < 2 || index < 0 || index >= n)
        return {0.0, 0.0};
    const Vec3& a = ring.at(index).pos;
    const Vec3& b = ring.at((index + 1) % n).pos;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (!(length >= 1e-9))
        return {0.0, 0.0};
    const QPointF left(-dy / length, dx / length);

    const Vec3& o = ring.at(0).pos;
    double shoelace = 0.0;
    double arcs = 0.0;
    for (int i = 0; i < n; ++i) {
        const Vertex& p = ring.at(i);
        const Vertex& q = ring.at((i + 1) % n);
        shoelace += (p.pos.x - o.x) * (q.pos.y - o.y) - (q.pos.x - o.x) * (p.pos.y - o.y);
        if (std::abs(p.bulge) < 1e-10)
            continue;
        const ArcParams arc = bulgeToArcParams(p.pos, q.pos, p.bulge);
        if (!arc.valid)
            continue;
        const double theta = 4.0 * std::atan(std::abs(p.bulge));
        const double segment = arc.radius * arc.radius * (theta - std::sin(theta)) / 2.0;
        arcs += p.bulge > 0.0 ? segment : -segment;
    }
    const double area = shoelace / 2.0 + arcs;
    if (area > 1e-9)
        return -left;
    if (area < -1e-9)
        return left;
    const QPointF mid((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
    const QPointF toRef = reference - mid;
    if (toRef.x() * left.x() + toRef.y() * left.y() >= 0.0)
        return -left;
    return left;
}

} // namespace Velmo
