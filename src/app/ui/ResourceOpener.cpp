/*
 * Turns every request to open something into a window or command: a catalog row by id and tree
 * picture, a title from a menu, or a plain table. The constructor fills the ResourceKinds
 * registry, and all kind and title dispatch goes through it. openResource checks the library and
 * the user's rights, loads the row, lets the picture override its kind, logs the entry and calls
 * the kind's handler; openByTitle applies the title's gate first and falls back to the catalog row
 * of that title. Grids open in showGrid, which keeps one MDI window per resource.
 */
#include "ResourceOpener.h"

#include "MainBars.h"
#include "ResourceShell.h"
#include "TfrmMain.h"
#include "app/CurrentResource.h"
#include "app/GridHandOver.h"
#include "app/ShellSession.h"
#include "catalog/ResourceTree.h"
#include "catalog/ui/ResourcePictures.h"
#include "catalog/ui/ResourceTreeView.h"
#include "form/ui/TfrmMdiChildNew.h"
#include "grid/ui/TfrmDBGrid.h"
#include "platform/AppPaths.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"
#include "security/OperationLog.h"
#include "security/Permissions.h"
#include "dictionary/ui/TfrmCode.h"
#include "dictionary/ui/TfrmCode1.h"
#include "dictionary/ui/TfrmDict.h"
#include "messaging/ui/TfrmLog.h"
#include "messaging/ui/TfrmOnline.h"
#include "security/ui/TfrmUserManger.h"

#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

namespace vek {

namespace {

const QString kCannotOpen = QStringLiteral("程序不存在，或打开错误！");

// Depth-first, a node before its children: returns the first non-directory row with a nonzero id
// and that title, so of two same-titled rows the one earlier in the tree wins.
const NodeRef *findShown(const QList<TreeNode> &nodes, const QString &title)
{
    for (const TreeNode &n : nodes) {
        if (n.ref.id != 0 && n.ref.title == title && n.ref.picture != Picture::Directory)
            return &n.ref;
        if (const NodeRef *below = findShown(n.children, title))
            return below;
    }
    return nullptr;
}

} // namespace

ResourceOpener::ResourceOpener(TfrmMain &main, AppContext &ctx, ResourceShell &shell)
    : QObject(&shell), m_main(main), m_ctx(ctx), m_shell(shell)
{
    registerKinds();
}

void ResourceOpener::registerKinds()
{
    using Gate = ResourceKinds::Gate;
    m_kinds.addKind(ResourceKind::Grid, [this](const CurrentResource &r) {
        // A grid passes the session's browsing state to GridResourceFor; a data form always passes
        // false.
        showGrid(GridResourceFor(r, m_shell.session().browsing()));
    });
    // A data form is shown modally over its own records.
    m_kinds.addKind(ResourceKind::DataForm, [this](const CurrentResource &r) {
        TfrmMdiChildNew::openResource(m_ctx, GridResourceFor(r, false), &m_main);
    });
    m_kinds.addKind(ResourceKind::External, [this](const CurrentResource &r) { openExternal(r); });
    // A module row reopens by its title, so the title's gate applies.
    m_kinds.addKind(ResourceKind::Module, [this](const CurrentResource &r) { openByTitle(r.title); });
    // Each kind looks as it does in the tree; an external entry as a web page, its file or a missing file.
    for (auto [kind, picture] : {std::pair{ResourceKind::DataForm, int(Picture::DataForm)},
                                 std::pair{ResourceKind::Grid, int(Picture::Grid)},
                                 std::pair{ResourceKind::Module, int(Picture::Module)}})
        m_kinds.setIcon(kind, [picture = picture](const OutlookButton &) { return TreePictureIcon(picture); });
    m_kinds.setIcon(ResourceKind::External, [this](const OutlookButton &b) {
        // The tree view is read when the icon is needed, not at registration.
        return TreePictureIcon(b.treePicture, m_shell.treeView()->model().filePictures);
    });

    // Commands the resource menu and the system group name by title.
    m_kinds.addTitle(QStringLiteral("MenuItem"), Gate::None, [this] { m_main.bars().toggleMenus(); });
    m_kinds.addTitle(QStringLiteral("Treeview"), Gate::None, [this] { m_main.toggleResourcePanel(); });
    m_kinds.addTitle(QStringLiteral("退出应用"), Gate::None, [this] { m_main.close(); });
    m_kinds.addTitle(QStringLiteral("重新登录"), Gate::None, [this] { m_shell.relogin(); });
    m_kinds.addTitle(QStringLiteral("系统帮助"), Gate::None, [] {});
    m_kinds.addTitle(QStringLiteral("更改口令"), Gate::Library, [this] { m_shell.changePassword(); });
    m_kinds.addTitle(QStringLiteral("锁定应用"), Gate::Library, [this] { m_shell.lock(); });
    // The settings dialog checks the user itself, saying why it does not open.
    m_kinds.addTitle(QStringLiteral("系统设置"), Gate::None, [this] { m_shell.systemSettings(); });
    // Windows for system users only, by this route too.
    m_kinds.addTitle(QStringLiteral("用户管理"), Gate::SystemUser, [this] { ShowUserManagement(m_ctx, &m_main); });
    m_kinds.addTitle(QStringLiteral("操作日志"), Gate::SystemUser, [this] { ShowLog(m_ctx, &m_main); });
    m_kinds.addTitle(QStringLiteral("在线用户"), Gate::SystemUser, [this] { ShowOnlineUsers(m_ctx, &m_main); });
    m_kinds.addTitle(QStringLiteral("数据字典"), Gate::SystemUser, [this] { ShowDictionaryWindow(m_ctx, &m_main); });
    // Module titles get no handler: past the Shown gate they end in notAvailable.
    for (const QString &title : ResourceKinds::moduleTitles())
        m_kinds.addTitle(title, Gate::Shown);
}

void ResourceOpener::notAvailable(const QString &title)
{
    m_ctx.prompter.message(Prompter::systemCaption(), QStringLiteral("模块“%1”在本资源库中不可用。").arg(title),
                           Prompter::Icon::Information);
}

void ResourceOpener::openResource(int id, const QString &title, int picture)
{
    if (!requireLibrary())
        return;
    if (picture == Picture::Module) {
        openByTitle(title);
        return;
    }
    // Statistics, list and code-table entries of a data form.
    if (picture == Picture::Statistics) {
        notAvailable(title);
        return;
    }
    CurrentResource r;
    try {
        // Only what the user may see opens, whatever the route and whatever the kind.
        if (id == 0 || !IsResourceVisible(m_ctx, id)) {
            m_shell.noRights();
            return;
        }
        r = LoadCurrentResource(m_ctx, id);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    if (!r.isValid()) {
        m_ctx.prompter.error(kCannotOpen);
        return;
    }
    // List and code-table entries need the loaded row's title and main table, so they are
    // dispatched only after the load.
    if (picture == Picture::List) {
        openChoiceLists(r.title, r.mainTable);
        return;
    }
    if (picture == Picture::CodeTable) {
        openCodeTables(r.title);
        return;
    }
    // A web page's picture makes any row an external entry; a data form's grid entry
    // shows the form's table in a grid.
    ResourceKind kind = r.kind();
    // Every picture from Web upward counts as external, e.g. a grid row drawn with Web's picture
    // opens as an external entry; a Grid picture on a data form row opens its table as a grid.
    if (picture >= Picture::Web)
        kind = ResourceKind::External;
    else if (picture == Picture::Grid)
        kind = ResourceKind::Grid;
    const ResourceKinds::KindHandler *open = m_kinds.kind(kind);
    // External entries and modules skip the main-table check and the log entry; with no handler
    // registered they do nothing.
    if (kind == ResourceKind::External || kind == ResourceKind::Module) {
        if (open)
            (*open)(r);
        return;
    }
    if (r.mainTable.isEmpty()) {
        m_ctx.prompter.error(kCannotOpen);
        return;
    }
    // A failed log write is reported, yet the resource still opens.
    try {
        WriteLogEntry(m_ctx, LogKind::Enter, r.title);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    if (open)
        (*open)(r);
    else
        notAvailable(kind == ResourceKind::DataForm ? r.title + QStringLiteral("（数据窗体）") : r.title);
}

void ResourceOpener::openNewForm(int id, const FormMargins &margins)
{
    // Opening a just-created form checks no visibility, and the log entry is written inside the
    // same try, so a DbError from either stops the open.
    CurrentResource r;
    try {
        r = LoadCurrentResource(m_ctx, id);
        if (r.isValid() && !r.mainTable.isEmpty())
            WriteLogEntry(m_ctx, LogKind::Enter, r.title);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    if (!r.isValid() || r.mainTable.isEmpty()) {
        m_ctx.prompter.error(kCannotOpen);
        return;
    }
    TfrmMdiChildNew::openNew(m_ctx, GridResourceFor(r, false), margins, &m_main);
}

bool ResourceOpener::requireLibrary()
{
    if (m_shell.session().libraryOpen())
        return true;
    // Both shell calls run on every refusal; false tells the caller to stop.
    m_shell.loginFirst();
    m_shell.loginAgain();
    return false;
}

void ResourceOpener::openCatalogTitle(const QString &title)
{
    // The catalog row of that title the user may see: a grid, else a data form (as the
    // form itself, not its table), else an external entry.
    TitledResource found;
    try {
        for (const TitledResource &candidate : ResourcesByTitle(m_ctx.db, title)) {
            if (IsResourceVisible(m_ctx, candidate.id)) {
                found = candidate;
                break;
            }
        }
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    // An id of 0 means no visible candidate was found.
    if (found.id == 0) {
        m_shell.noRights();
        return;
    }
    // The kind becomes a picture so openResource can route it, which checks visibility again and
    // writes the log entry; any kind other than grid or data form becomes Web and so opens as
    // external.
    const int picture = found.kind == ResourceKind::Grid       ? int(Picture::Grid)
                        : found.kind == ResourceKind::DataForm ? int(Picture::DataForm)
                                                               : int(Picture::Web);
    openResource(found.id, title, picture);
}

// Finds the MDI window showing a resource by its catalog id; for id 0 the window's resourceTitle
// must equal title as well, so two id-0 windows titled "a" and "b" stay apart.
QWidget *ResourceOpener::openWindow(int resourceId, const QString &title) const
{
    for (QMdiSubWindow *sub : m_main.mdiArea()->subWindowList()) {
        const auto *w = dynamic_cast<const ResourceWindow *>(sub->widget());
        if (!w || w->resourceId() != resourceId)
            continue;
        // Windows of no catalog row (plain tables) are told apart by title.
        if (resourceId != 0 || w->resourceTitle() == title)
            return sub->widget();
    }
    return nullptr;
}

TfrmDBGrid *ResourceOpener::showGrid(const GridResource &g)
{
    QMdiArea *mdi = m_main.mdiArea();
    // One window per resource: a second open shows the first.
    if (auto *open = qobject_cast<TfrmDBGrid *>(openWindow(g.id, g.title))) {
        mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(open->parentWidget()));
        return open;
    }
    m_main.setStatusText(1, QStringLiteral("正在加入表格信息，请稍等..."));
    auto *grid = new TfrmDBGrid(m_ctx, g);
    // If open throws, the grid is deleted before it ever joins the MDI area and the status text is
    // cleared.
    try {
        grid->open();
    } catch (const DbError &e) {
        delete grid;
        m_main.setStatusText(1, QString());
        m_ctx.prompter.error(e.message());
        return nullptr;
    }
    connect(grid, &TfrmDBGrid::statusText, &m_main, &TfrmMain::setStatusText);
    // With formEditing on, editing a record goes through a data form over the grid's own session.
    if (g.formEditing)
        grid->setRecordEditor([this](TfrmDBGrid &shown, const QString &mode) {
            TfrmMdiChildNew::editGridRecord(m_ctx, shown.session(), mode, &shown);
        });
    QMdiSubWindow *sub = mdi->addSubWindow(grid);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The grid is the connection's context, so the connection ends with it; activated runs only
    // when this grid's own sub-window becomes active.
    connect(mdi, &QMdiArea::subWindowActivated, grid, [grid, sub](QMdiSubWindow *active) {
        if (active == sub)
            grid->activated();
    });
    sub->showMaximized();
    m_main.setStatusText(1, QString());
    return grid;
}

void ResourceOpener::openExternal(const CurrentResource &r)
{
    const QString path = r.exeFileName;
    if (path.isEmpty()) {
        m_ctx.prompter.error(kCannotOpen);
        return;
    }
    QUrl url;
    if (path.startsWith(QLatin1String("http"), Qt::CaseInsensitive) || path.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        url = QUrl::fromUserInput(path);
    } else {
        const QString file = AppPaths::resolveStoredPath(path);
        if (file.isEmpty()) {
            m_ctx.prompter.error(kCannotOpen);
            return;
        }
        url = QUrl::fromLocalFile(file);
    }
    if (!QDesktopServices::openUrl(url))
        m_ctx.prompter.error(kCannotOpen);
}

void ResourceOpener::openByTitle(const QString &title)
{
    using Gate = ResourceKinds::Gate;
    const ResourceKinds::Title *entry = m_kinds.title(title);
    if (!entry) {
        // A title the registry lacks is looked up among catalog rows, once a library is open.
        if (requireLibrary())
            openCatalogTitle(title);
        return;
    }
    const Gate gate = entry->gate;
    // Gates are checked in order: library, then system user, then shown titles.
    if (gate != Gate::None && !requireLibrary())
        return;
    if (gate == Gate::SystemUser && !m_shell.requireSystemUser())
        return;
    // System users always pass the Shown gate; others only for a title the tree showed them, e.g.
    // "课程表" opens only if it is in shownResourceTitles.
    if (gate == Gate::Shown && !m_ctx.user.isSystemUser() && !m_ctx.shownResourceTitles.contains(title)) {
        m_shell.noRights();
        return;
    }
    if (entry->open)
        entry->open();
    else
        notAvailable(title);
}

QWidget *ResourceOpener::openShown(const QString &title)
{
    const ResourceTreeView *tree = m_shell.treeView();
    // With no tree view, nothing counts as shown and the title route is taken.
    const NodeRef *node = tree ? findShown(tree->model().roots, title) : nullptr;
    if (!node) {
        // The title route does not tell which window opened, so nullptr is returned even on
        // success.
        openByTitle(title);
        return nullptr;
    }
    openResource(node->id, node->title, node->picture);
    // The window is looked up by id afterwards; nullptr if opening failed.
    return openWindow(node->id);
}

bool ResourceOpener::openChoiceLists(const QString &title, const QString &table)
{
    // MaintainChoiceLists runs only for a system user; false is returned when the user is refused
    // or it returns false, and then no grid is rebuilt.
    if (!m_shell.requireSystemUser() || !MaintainChoiceLists(m_ctx, DictionaryKey(title, table), &m_main))
        return false;
    // Open grids of that table show the new lists at once.
    for (QMdiSubWindow *sub : m_main.mdiArea()->subWindowList())
        if (auto *grid = qobject_cast<TfrmDBGrid *>(sub->widget());
            grid && grid->recordSource().table.compare(table, Qt::CaseInsensitive) == 0)
            grid->rebuildColumns();
    return true;
}

void ResourceOpener::openCodeTables(const QString &title)
{
    if (m_shell.requireSystemUser())
        ShowCodeTableWindow(m_ctx, title, &m_main);
}

void ResourceOpener::openDataTable(const QString &table)
{
    // A plain table: no catalog row, no dictionary, no standing filter.
    GridResource g;
    g.title = table;
    g.table = table;
    g.browseMode = true;
    // A plain table opens read-only only when browsing a copy.
    g.readOnly = m_shell.session().browsingCopy();
    showGrid(g);
}

} // namespace vek
