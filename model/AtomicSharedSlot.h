#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace Velmo
{

// A shared pointer that several threads may read and replace at the same time, for a
// cache slot filled through a constant record (Lot::derivedAnnotationDocument): readers
// on different threads may fill the slot of the same record while others read it.
//
// Unlike std::atomic it copies and moves with its record: a copy holds the value the
// source held at that moment. Copying or assigning the record itself is not atomic as a
// whole; as for every other field, the record must not be changed while another thread
// reads it.
template <typename T> class AtomicSharedSlot
{
public:
    using Pointer = std::shared_ptr<T>;

    AtomicSharedSlot() noexcept = default;
    AtomicSharedSlot(const AtomicSharedSlot& other) noexcept : m_value(other.load()) {}
    AtomicSharedSlot(AtomicSharedSlot&& other) noexcept : m_value(other.m_value.exchange({})) {}
    AtomicSharedSlot& operator=(const AtomicSharedSlot& other) noexcept
    {
        if (this != &other)
            m_value.store(other.load());
        return *this;
    }
    AtomicSharedSlot& operator=(AtomicSharedSlot&& other) noexcept
    {
        if (this != &other)
            m_value.store(other.m_value.exchange({}));
        return *this;
    }
    ~AtomicSharedSlot() = default;

    Pointer load() const noexcept { return m_value.load(std::memory_order_acquire); }
    void store(Pointer value) noexcept
    {
        m_value.store(std::move(value), std::memory_order_release);
    }
    // Publishes `desired` when the slot still holds `expected`; otherwise writes the value
    // it holds into `expected`. True when published.
    bool publish(Pointer& expected, Pointer desired) noexcept
    {
        return m_value.compare_exchange_strong(
            expected, std::move(desired), std::memory_order_acq_rel, std::memory_order_acquire);
    }

private:
    std::atomic<Pointer> m_value;
};

} // namespace Velmo
