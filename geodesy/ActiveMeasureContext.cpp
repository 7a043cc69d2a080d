#include "geodesy/ActiveMeasureContext.h"

#include "geodesy/ReportedMeasure.h"

#include <atomic>
#include <memory>

namespace Velmo::ActiveMeasure
{

namespace
{

std::atomic<std::shared_ptr<const MeasureContext>>& slot()
{
    static std::atomic<std::shared_ptr<const MeasureContext>> s{
        std::make_shared<const MeasureContext>()};
    return s;
}

} // namespace

void publish(const MeasureContext& ctx)
{
    // exchange() hands back the previous value, which is released here, after the
    // exchange and outside whatever lock the atomic uses.
    std::shared_ptr<const MeasureContext> previous =
        slot().exchange(std::make_shared<const MeasureContext>(ctx));
    previous.reset();

    auto state = std::make_shared<const InjectedMeasure::State>(InjectedMeasure::State{
        ReportedMeasure::segmentLengthFunction(ctx), ReportedMeasure::ringAreaFunction(ctx)});
    std::shared_ptr<const InjectedMeasure::State> previousState =
        InjectedMeasure::detail::slot().exchange(std::move(state));
    previousState.reset();
}

MeasureContext context()
{
    return *slot().load();
}

double lotArea(const Lot& lot)
{
    return InjectedMeasure::lotArea(lot);
}

double segmentLength(const Vertex& a, const Vertex& b)
{
    return InjectedMeasure::segmentLength(a, b);
}

double ringArea(const QList<Vertex>& ring)
{
    return InjectedMeasure::ringArea(ring);
}

double roundedPerimeter(const QList<Vertex>& ring, int decimals)
{
    return InjectedMeasure::roundedPerimeter(ring, decimals);
}

InjectedMeasure::SegmentLengthFn segmentLengthFn()
{
    return InjectedMeasure::segmentLengthFn();
}

InjectedMeasure::RingAreaFn ringAreaFn()
{
    return InjectedMeasure::current()->ringArea;
}

} // namespace Velmo::ActiveMeasure
