#include "RecordHook.h"

#include <algorithm>
#include <atomic>

namespace vek {

namespace {
std::atomic<RecordHook::Handle> nextHandle{1};
}

RecordHook::Handle RecordHook::add(Listener listener)
{
    const Handle h = nextHandle.fetch_add(1);
    m_listeners.emplace_back(h, std::move(listener));
    return h;
}

bool RecordHook::remove(Handle handle)
{
    const auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                 [handle](const auto &l) { return l.first == handle; });
    if (it == m_listeners.end())
        return false;
    m_listeners.erase(it);
    return true;
}

void RecordHook::operator()(RecordSet &rs) const
{
    // The list may change under a running listener: walk the handles taken before the
    // first call and look each one up when its turn comes.
    std::vector<Handle> order;
    order.reserve(m_listeners.size());
    for (const auto &l : m_listeners)
        order.push_back(l.first);
    for (Handle h : order) {
        const auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                     [h](const auto &l) { return l.first == h; });
        if (it == m_listeners.end())
            continue;
        // A copy: the listener may remove itself while it runs.
        const Listener call = it->second;
        if (call)
            call(rs);
    }
}

} // namespace vek
