#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>

namespace Velmo
{

// The process-wide font manager. This part holds its change counter: text caches
// that depend on the installed fonts remember the generation they were filled under
// and drop their contents when it has moved on.
class FontManager
{
public:
    // Created on first use; callable from any thread.
    static FontManager& instance();

    // The change counter: 1 after construction, raised by one by databaseChanged().
    // Read without locking.
    quint64 generation() const { return m_generation.load(std::memory_order_acquire); }

    // Called at the end of every font scan and whenever a substitution changes:
    // raises the generation by one (under the manager's mutex).
    void databaseChanged();

private:
    FontManager() = default;

    std::recursive_mutex m_mutex;
    std::atomic<quint64> m_generation{1};
};

} // namespace Velmo
