#pragma once

#include <QString>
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
    // How a requested font name was answered.
    enum Status {
        Available = 0,
        AvailableByFileName = 1,
        ConfiguredSubstitution = 2,
        AutomaticSubstitution = 3,
        ShxStrokes = 4,
    };

    // The answer of resolve: the request trimmed, the installed family to draw with.
    struct Resolution {
        QString requested;
        QString family;
        Status status = Available;
    };

    // Created on first use; callable from any thread.
    static FontManager& instance();

    // The installed family that stands for `family`: the installed family of that name
    // (letter case and surrounding blanks ignored, the installed spelling returned),
    // else the family that Qt's font matching substitutes for it (fontconfig aliases,
    // then the default font). A blank name stands for "Arial". Needs a
    // QGuiApplication; callable from any thread.
    Resolution resolve(const QString& family) const;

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
