#pragma once

#include "catalog/ResourceKind.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace vek {

struct CurrentResource;

// The registry of what can be opened: a handler for each kind of catalog resource
// (keyed by its row's kind) and one for each built-in module and system window or
// command (keyed by title). The opener dispatches through it alone; a kind or title
// without a handler is not available in this program.
class ResourceKinds {
public:
    // Who may reach a title.
    enum class Gate {
        None,       // anyone, library or not
        Library,    // a library must be open
        Shown,      // a library must be open and the tree showed it to this user
        SystemUser, // a library must be open and the user is a system user
    };
    using KindHandler = std::function<void(const CurrentResource &)>;
    using TitleHandler = std::function<void()>;

    struct Title {
        Gate gate = Gate::Shown;
        TitleHandler open; // empty: known, but its window is not part of the program yet
    };

    void addKind(ResourceKind kind, KindHandler handler) { m_kinds.insert(int(kind), std::move(handler)); }
    void addTitle(const QString &title, Gate gate, TitleHandler open = {}) { m_titles.insert(title, {gate, std::move(open)}); }

    const KindHandler *kind(ResourceKind kind) const;
    const Title *title(const QString &title) const;

    // Titles of the built-in school modules.
    static const QStringList &moduleTitles();

private:
    QHash<int, KindHandler> m_kinds;
    QHash<QString, Title> m_titles;
};

} // namespace vek
