#pragma once

#include "catalog/ResourceKind.h"
#include "catalog/ResourceTree.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>

namespace vek {

struct CurrentResource;

// The registry of what can be opened: a handler (and an icon) for each kind of catalog
// resource (keyed by its row's kind) and one for each built-in module and system window
// or command (keyed by title). The opener dispatches through it alone; a kind or title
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

    // How a resource of a kind looks where no picture was chosen for it (the outlook bar).
    using KindIcon = std::function<QIcon(const OutlookButton &)>;

    void addKind(ResourceKind kind, KindHandler handler) { m_kinds.insert(int(kind), std::move(handler)); }
    void setIcon(ResourceKind kind, KindIcon icon) { m_icons.insert(int(kind), std::move(icon)); }
    void addTitle(const QString &title, Gate gate, TitleHandler open = {}) { m_titles.insert(title, {gate, std::move(open)}); }

    const KindHandler *kind(ResourceKind kind) const;
    // The icon of the button's kind; empty when the kind has none.
    QIcon icon(const OutlookButton &button) const;
    const Title *title(const QString &title) const;

    // Titles of the built-in school modules.
    static const QStringList &moduleTitles();

private:
    QHash<int, KindHandler> m_kinds;
    QHash<int, KindIcon> m_icons;
    QHash<QString, Title> m_titles;
};

} // namespace vek
