#include "model/ModelRuntimeState.h"

#include <atomic>

namespace Velmo
{

namespace
{
quint64 nextEpoch()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}
} // namespace

ModelRuntimeState::ModelRuntimeState() : m_epoch(nextEpoch()) {}

ModelRuntimeState::ModelRuntimeState(const ModelRuntimeState&) : m_epoch(nextEpoch()) {}

ModelRuntimeState& ModelRuntimeState::operator=(const ModelRuntimeState& other)
{
    if (this != &other) {
        m_epoch = nextEpoch();
        m_revision = 0;
        m_kinds.fill(0);
    }
    return *this;
}

quint64 ModelRuntimeState::kindRevision(int index) const
{
    if (index < 0 || index >= kKindCounters)
        return 0;
    return m_kinds[static_cast<size_t>(index)];
}

void ModelRuntimeState::publish(ModelChanges changes)
{
    if (!changes)
        return;
    ++m_revision;
    std::array<bool, kKindCounters> bump{};
    if (changes.testFlag(ModelChange::Structure) || changes.testFlag(ModelChange::All)) {
        bump.fill(true);
    } else {
        if (changes.testFlag(ModelChange::LotGeometry)) {
            bump[0] = bump[3] = true;
            if (changes.testFlag(ModelChange::Style) || changes.testFlag(ModelChange::Annotation))
                bump[2] = true;
        }
        if (changes.testFlag(ModelChange::Style))
            bump[2] = true;
        if (changes.testFlag(ModelChange::Annotation))
            bump[2] = bump[3] = true;
        if (changes.testFlag(ModelChange::Background))
            bump[4] = true;
    }
    for (int i = 0; i < kKindCounters; ++i)
        if (bump[static_cast<size_t>(i)])
            ++m_kinds[static_cast<size_t>(i)];
}

void ModelRuntimeState::bumpAll()
{
    ++m_revision;
    for (auto& k : m_kinds)
        ++k;
}

} // namespace Velmo
