#pragma once

#include "cad/geometry/OrderedBoundsIndex.h"
#include "lots/ColindanteText.h"
#include "model/Lot.h"

#include <QList>

#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <algorithm>
#include <memory>

#include <cstdint>
#include <utility>

namespace Velmo
{

// Parameters of one neighbour detection run.
struct ColindantesDetectionParams {
    // One project text the text search may use.
    struct TextCandidate {
        QString text;
        Vec3 pos;
        double height = 1.0;
        double width = 0.0; // <= 1e-6: estimated from the characters
        double widthFactor = 1.0;
        double rotationDeg = 0.0;
        QString alignment; // "left", "center", "middle", "right" or empty
        QString layer;
        bool visible = true;
    };

    double tolerance = 0.001; // m; grid step of the edge keys; <= 0 counts as 1e-6
    double overlapRatio = 0.1;
    double maxAngleDeg = 3.0;
    bool advancedMatching = true;
    bool includeServidumbres = true;
    bool includeTexts = false;
    QString lotPrefix;
    QString lotSuffix;
    ColindantesTextCaseMode caseMode = ColindantesCaseAsIs;
    QList<TextCandidate> texts;
    double textMaxDistance = 0.0; // m; <= 1e-6 means automatic
};

// Lot indices by lot bounds, over the shared ordered bounds index: answers ascending,
// each id once; ids whose rectangle is not usable (not finite or huge) are returned by
// every query, and a query rectangle that is not usable returns every id.
class LotBoundsIndex
{
public:
    void reset(int count)
    {
        m_index = std::make_unique<OrderedBoundsIndex>();
        m_index->idCount = std::max(count, 0);
    }
    void insert(int id, const QRectF& bounds)
    {
        if (!m_index)
            reset(0);
        m_index->insert(id, bounds);
    }
    QList<int> query(const QRectF& rect) const
    {
        return m_index ? m_index->query(rect) : QList<int>{};
    }

private:
    // Held by pointer: the tree cannot be copied, and the index moves with its owner.
    std::unique_ptr<OrderedBoundsIndex> m_index;
};

// Outward unit normal of ring segment `index` (chord), (0, 0) when there is none;
// `reference` decides only for a ring without area: the normal points away from it.
QPointF segmentOutwardNormalByWinding(const QList<Vertex>& ring, int index,
                                      const QPointF& reference);

// Letter case, prefix and suffix of a detected lot name; empty when there is no name.
QString formatDetectedColindanteName(const QString& name, const QString& prefix,
                                     const QString& suffix, ColindantesTextCaseMode mode);

// Neighbour names along a vertex-id path read from a lot's `colindantes_por_tramo`:
// forward key first, the reverse key only when the forward one is absent; trimmed,
// unique, in path order.
QList<QString> collectColindantesForPath(const QMap<QString, QList<QString>>& colindantesPorTramo,
                                         const QList<QString>& pathIds);

// Neighbour detection per side segment ("tramo") of the lots and the division of a
// lot's ring into its cardinal linderos. No state; every function is static.
class ColindantesDetector
{
public:
    enum CardinalDir : int { NORTE = 0, ESTE = 1, SUR = 2, OESTE = 3 };
    enum VisualDir : int { FRENTE = 0, FONDO = 1, DERECHA = 2, IZQUIERDA = 3 };

    using Cell = std::pair<qint64, qint64>;
    using EdgeKey = std::pair<Cell, Cell>;

    struct EdgeEntry {
        int lotIndex = -1;
        QString lotName;
        double bulge = 0.0;
        Vec3 a;
        Vec3 b;
    };

    struct EdgeIndex {
        QMap<EdgeKey, QList<EdgeEntry>> edges;
        LotBoundsIndex bounds;
        QList<int> servidumbres;
    };

    using Suggestions = QMap<QString, QList<QString>>;

    struct PreviewChange {
        QString tramo;
        QList<QString> before;
        QList<QString> after;
        QString action; // "nuevo", "reemplazo", "sin_cambio" or "omitir"
    };

    struct PreviewResult {
        QList<PreviewChange> changes;
        int applicableCount = 0;
        QString summary;
    };

    // Names
    static bool isPlaceholderColindante(const QString& text);

    // Sides
    static CardinalDir visualToCardinal(VisualDir visual, CardinalDir front);
    static VisualDir cardinalToVisual(CardinalDir side, CardinalDir front);
    static QString cardinalToString(CardinalDir side);
    static QString visualToString(VisualDir side);
    static CardinalDir segmentCardinal(const Vec3& a, const Vec3& b);

    // Edge index and matchers
    static bool isEligible(const Lot& lot);
    // The grid cell of a point; false when it does not fit in 64 bits. A step of 0 or
    // less (or not finite) counts as 1e-6 m.
    static bool quantizeChecked(double x, double y, double step, Cell* cell);
    static Cell quantize(double x, double y, double step);
    static EdgeKey makeEdgeKey(double x1, double y1, double x2, double y2, double step);
    static double perpDistance(const Vec3& p, const Vec3& a, const Vec3& b);
    static double segmentOverlap(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    static double angleBetweenSegments(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    static EdgeIndex buildEdgeIndex(const QList<Lot>& lots, double tolerance);
    static QList<QString> findExactMatch(const EdgeKey& key, int lotIndex, const EdgeIndex& index,
                                         const Vertex& start, const Vec3& end, double tolerance);
    static QList<QString> findSharedVertices(const Vec3& a, const Vec3& b, int lotIndex,
                                             const QList<Lot>& lots, double tolerance, double bulge,
                                             const QList<int>& candidates);
    static QList<QString> findCollinearOverlap(const Vec3& a, const Vec3& b, int lotIndex,
                                               const QList<Lot>& lots,
                                               const ColindantesDetectionParams& params,
                                               const QList<int>& candidates);

    // Easements and texts
    static QList<QString> findContainingServidumbres(int lotIndex, const QList<Lot>& lots,
                                                     double tolerance,
                                                     const QList<int>& servidumbres);
    static QList<QString> findTextColindantes(const Vec3& a, const Vec3& b, int lotIndex,
                                              const QList<Lot>& lots,
                                              const ColindantesDetectionParams& params,
                                              int edgeIndex);

    // Suggestions and detection
    static Suggestions suggestForLotWithIndex(int lotIndex, const QList<Lot>& lots,
                                              const ColindantesDetectionParams& params,
                                              bool overwrite, const EdgeIndex& index);
    static Suggestions suggestForLot(int lotIndex, const QList<Lot>& lots,
                                     const ColindantesDetectionParams& params, bool overwrite);
    static QList<Suggestions> suggestForLots(const QList<int>& lotIndices, const QList<Lot>& lots,
                                             const ColindantesDetectionParams& params,
                                             bool overwrite);
    static void detectAll(QList<Lot>& lots, const ColindantesDetectionParams& params);
    static void detectForLot(int lotIndex, QList<Lot>& lots,
                             const ColindantesDetectionParams& params);

    // Preview and apply
    static PreviewResult previewChanges(const Lot& lot, const Suggestions& suggestions,
                                        const QSet<QString>& selected, bool overwrite);
    static void applySuggestions(Lot& lot, const Suggestions& suggestions,
                                 const QSet<QString>& selected, bool overwrite);
    static void prepareLinderosForAiOverwrite(Lot& lot);
    static void prepareLinderoForAiOverwrite(Lot& lot, const QString& linderoName);

    // Cardinal linderos
    using CardinalSegment = std::pair<QString, std::pair<int, int>>;
    static void assignLinderos(Lot& lot, CardinalDir front, int decimals,
                               ColindantesTextCaseMode caseMode);
    static void refreshExistingLinderos(Lot& lot, int decimals);
    static QList<int> ringEdgeIndices(int start, int end, int n);
    static QList<CardinalSegment>
    normalizeDegenerateCardinalSegments(const QList<CardinalSegment>& segments, int n);
};

} // namespace Velmo
