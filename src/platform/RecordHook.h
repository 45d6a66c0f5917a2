#pragma once

#include <QtGlobal>
#include <functional>
#include <utility>
#include <vector>

namespace vek {

class RecordSet;

// One point of a record set's life (before a post, after it, before a delete...) with
// any number of listeners. They are called in the order added; one that throws stops
// the rest, and the exception reaches the caller of the operation, which then refuses.
class RecordHook {
public:
    using Listener = std::function<void(RecordSet &)>;
    // Names one added listener. Unique across all hooks of the process, so a handle kept
    // for one set never removes another set's listener; 0 is never handed out.
    using Handle = quint64;

    Handle add(Listener listener);
    // Removes the listener; false when it was not there (already removed, other hook).
    bool remove(Handle handle);
    void clear() { m_listeners.clear(); }
    bool isEmpty() const { return m_listeners.empty(); }
    int size() const { return int(m_listeners.size()); }

    // A listener may add or remove listeners while it runs: one removed meanwhile is
    // not called, one added meanwhile waits for the next time.
    void operator()(RecordSet &rs) const;

private:
    std::vector<std::pair<Handle, Listener>> m_listeners;
};

} // namespace vek
