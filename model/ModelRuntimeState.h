#pragma once

#include <QFlags>
#include <QtGlobal>

#include <array>

namespace Velmo
{

// Kinds of model change. Views and caches key on the revision counters that
// `ModelRuntimeState::publish` advances for these kinds.
enum class ModelChange : quint32 {
    LotGeometry = 0x01,
    Structure = 0x02,  // entities added, removed or reordered: refreshes every kind
    Style = 0x04,      // colours, widths, layer styling
    Annotation = 0x08, // labels and their styling
    Background = 0x10, // rasters, terrain, point clouds
    All = 0x20,
};
Q_DECLARE_FLAGS(ModelChanges, ModelChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(ModelChanges)

// Revision bookkeeping of one project: an epoch that identifies the project
// instance, a general revision, and five per-kind revision counters.
class ModelRuntimeState
{
public:
    static constexpr int kKindCounters = 5;

    // A fresh epoch drawn from a process-wide counter, all revisions 0.
    ModelRuntimeState();
    // A copy is another project instance: new epoch, counters 0.
    ModelRuntimeState(const ModelRuntimeState&);
    ModelRuntimeState& operator=(const ModelRuntimeState&);

    quint64 epoch() const { return m_epoch; }
    quint64 revision() const { return m_revision; }
    // Kind counter 0..4; out of range gives 0.
    quint64 kindRevision(int index) const;

    // An empty set does nothing. Otherwise the general revision advances by one and
    // the kind counters named by the set advance by one each (at most once per call):
    // Structure or All -> all five; LotGeometry -> 1st and 4th (plus the 3rd with
    // Style or Annotation); Style -> 3rd; Annotation -> 3rd and 4th; Background -> 5th.
    void publish(ModelChanges changes);
    // Advances the general revision and all five kind counters: "mark modified".
    void bumpAll();

private:
    quint64 m_epoch;
    quint64 m_revision = 0;
    std::array<quint64, kKindCounters> m_kinds{};
};

} // namespace Velmo
