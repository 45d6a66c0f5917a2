/*
 * Builds the resource panel's two views, the resource tree (with its outlook bar and resource
 * menu) and the data-table list, and wires them to the main window's actions and to the shell. The
 * constructor gives the tree its rights filter, dictionary lookups and log writer as callbacks.
 * Choices made in either view are passed to ResourceShell to open. New resources and tables go
 * through NewResourceCommands, whose tablesChanged signal refills the table list. Each tree build
 * ends in treeRebuilt, which replaces the resource menu bar and brings the tree to the front.
 */
#include "ResourceViews.h"

#include "MainBars.h"
#include "NewResourceCommands.h"
#include "MainMenus.h"
#include "ResourcePanel.h"
#include "ResourceShell.h"
#include "ResourceOpener.h"
#include "TfrmMain.h"
#include "app/CurrentResource.h"
#include "app/SettingsDefaults.h"
#include "catalog/Catalog.h"
#include "catalog/ResourceTree.h"
#include "catalog/ui/OutlookBar.h"
#include "catalog/ui/ResourceTreeView.h"
#include "catalog/ui/ResourceTreeWidget.h"
#include "dictionary/FieldDictionary.h"
#include "platform/AppPaths.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"
#include "security/OperationLog.h"
#include "security/Permissions.h"
#include "security/ui/TfrmAppProperty.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>

namespace vek {

ResourceViews::ResourceViews(TfrmMain &main, AppContext &ctx, ResourceShell &shell)
    : QObject(&shell), m_main(main), m_ctx(ctx), m_shell(shell)
{
    m_tree = new ResourceTreeView(ctx, main.resourcePanel());
    ResourceTreeSources sources;
    // One rights service decides what the tree shows.
    sources.visible = [this](const ResourceRow &r) {
        return IsResourceVisible(m_ctx, ResourceSharing{r.id, r.owner, r.shareFlag, r.flag, r.firstTable});
    };
    // A new FieldDictionary is made on each call from m_ctx.db as it is then, so a library opened
    // later is the one read. Each data-form title costs three dictionary queries.
    sources.extras = [this](const QString &title) {
        FieldDictionary dict(m_ctx.db);
        return DataFormExtras{dict.HasLookupFields(title), dict.HasChoiceLists(title), dict.HasStatisticsFields(title)};
    };
    sources.hasReminders = [this] { return FieldDictionary(m_ctx.db).HasReminders(); };
    m_tree->setSources(sources);
    m_tree->setLogWriter([this](const QString &kind, const QString &title) { WriteLogEntry(m_ctx, kind, title); });
    // Every action the menus hold is handed to the tree.
    m_tree->setTemplateActions(main.menus().actions().values());
    m_tree->ops().setProgramDir(AppPaths::programDir());
    // The tree fills the panel's first view slot and a plain QWidget fills the second.
    main.resourcePanel()->setViews(m_tree, new QWidget(main.resourcePanel()));
    // Icons are looked up in the opener's kinds each time the bar asks, not stored here.
    m_tree->outlookBar()->setKindIcons([this](const OutlookButton &b) { return m_shell.opener().kinds().icon(b); });
    connect(m_tree, &ResourceTreeView::openRequested, this,
            [this](int id, const QString &title, int picture) { m_shell.openResource(id, title, picture); });
    connect(m_tree, &ResourceTreeView::systemFunctionRequested, this,
            [this](const QString &t) { m_shell.openByTitle(t); });
    // Rights edited there are other users': what this user sees stays, and so does the view.
    connect(m_tree, &ResourceTreeView::propertiesRequested, this,
            [this](const ResourceProperties &p) { ShowResourceProperties(m_ctx, p.id, &m_main); });
    connect(m_tree, &ResourceTreeView::rebuilt, this, &ResourceViews::treeRebuilt);
    connect(m_tree, &ResourceTreeView::styleChanged, this,
            [this] { m_main.resourcePanel()->showView(ResourcePanel::View::Tree); });
    // The stored style is ticked from the start: closing writes the ticked one back.
    const int style = qBound(0, SettingInt(m_ctx.ini, "Outlook", "style"), 2);
    m_tree->chooseStyle(style, OutlookPresetOfStyle(style));
    // Action name to tree slot. A new tree command needs one row here and a matching action in the
    // menus.
    const std::pair<const char *, void (ResourceTreeView::*)()> treeCommands[] = {
        {"actNewMainDir", &ResourceTreeView::newMainDirectory}, {"actNewSubDir", &ResourceTreeView::newSubDirectory},
        {"actRenameNode", &ResourceTreeView::startRename},      {"actDeleteNode", &ResourceTreeView::deleteSelected},
        {"actOrderNodes", &ResourceTreeView::orderSiblings},    {"actNewExternal", &ResourceTreeView::addExternal},
        {"actEditExternal", &ResourceTreeView::editExternal},   {"actProperties", &ResourceTreeView::showProperties},
        {"actRefreshTree", &ResourceTreeView::rebuild}};
    // m_tree is the context, so these connections end when the tree is destroyed.
    for (const auto &[name, slot] : treeCommands)
        connect(main.action(QString::fromLatin1(name)), &QAction::triggered, m_tree, slot);

    m_newResources = new NewResourceCommands(main, ctx, shell, *m_tree);
    connect(main.action(QStringLiteral("actNewForm")), &QAction::triggered, m_newResources,
            [this] { m_newResources->newResource(WizardUse::DataForm); });
    connect(main.action(QStringLiteral("actNewGridApp")), &QAction::triggered, m_newResources,
            [this] { m_newResources->newResource(WizardUse::Grid); });
    connect(m_newResources, &NewResourceCommands::tablesChanged, this, &ResourceViews::fillDataTables);
    // The data-table list's own commands, on its context menu.
    QTreeWidget *tables = m_main.resourcePanel()->dataTableList();
    // With ActionsContextMenu the right-click menu lists exactly the actions added further down,
    // and no menu handler is needed.
    tables->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *newTable = new QAction(QStringLiteral("新建数据表"), tables);
    newTable->setObjectName(QStringLiteral("actNewTable"));
    connect(newTable, &QAction::triggered, m_newResources, &NewResourceCommands::newTable);
    auto *addField = new QAction(QStringLiteral("增加字段"), tables);
    addField->setObjectName(QStringLiteral("actAddField"));
    connect(addField, &QAction::triggered, this, [this, tables] {
        const QTreeWidgetItem *item = tables->currentItem();
        // Only child items are tables. The "系统数据表" root has no parent, so with the root or nothing
        // selected the command does nothing.
        if (item && item->parent())
            m_newResources->addField(item->text(0));
    });
    tables->addActions({newTable, addField});

    connect(m_main.resourcePanel()->dataTableList(), &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) {
                // Same rule as the context menu: double-clicking the root opens nothing.
                if (item && item->parent())
                    m_shell.openDataTable(item->text(0));
            });
}

void ResourceViews::rebuildTree()
{
    m_tree->rebuild();
}

void ResourceViews::treeRebuilt()
{
    // The resource menu as a menu bar of its own, left detached until "菜单管理".
    auto *bar = new QMenuBar;
    // The new bar holds the same QAction objects as the resource menu, so enabling or ticking one
    // shows in both.
    bar->setObjectName("resourceMenuBar");
    bar->addActions(m_tree->resourceMenu()->actions());
    m_main.bars().setResourceMenuBar(bar);
    m_main.resourcePanel()->showView(ResourcePanel::View::Tree);
    // Directories open: a user sees the resources, not only their folders.
    m_tree->tree()->expandAll();
}

void ResourceViews::fillDataTables()
{
    QTreeWidget *list = m_main.resourcePanel()->dataTableList();
    // Cleared before the open check, so with no database the list is left empty rather than stale.
    list->clear();
    if (!m_ctx.db.isOpen())
        return;
    // The root is added before the query. If DataTableNames throws, the root and any rows added
    // before the throw stay, and the error is shown.
    auto *root = new QTreeWidgetItem(list, {QStringLiteral("系统数据表")});
    try {
        for (const QString &t : DataTableNames(m_ctx.db))
            new QTreeWidgetItem(root, {t});
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    list->expandAll();
}

void ResourceViews::toggleDataTables()
{
    // Only system users may see the table list. For others nothing changes.
    if (!m_shell.requireSystemUser())
        return;
    ResourcePanel *panel = m_main.resourcePanel();
    if (panel->currentView() == ResourcePanel::View::DataTables) {
        panel->showView(ResourcePanel::View::Tree);
    } else {
        // The list is refilled each time it comes to the front, so tables made elsewhere show up.
        fillDataTables();
        panel->showView(ResourcePanel::View::DataTables);
    }
    // The panel is expanded whether the call switched to the tables or back to the tree.
    panel->expand();
}

void ResourceViews::switchTreeAndOutlook()
{
    // The tree is brought forward first, so the toggle is visible even when called from the table
    // view.
    m_main.resourcePanel()->showView(ResourcePanel::View::Tree);
    m_tree->toggleTreeView();
}

void ResourceViews::openSelected()
{
    ResourcePanel *panel = m_main.resourcePanel();
    if (panel->currentView() == ResourcePanel::View::DataTables) {
        const QTreeWidgetItem *item = panel->dataTableList()->currentItem();
        if (item && item->parent())
            m_shell.openDataTable(item->text(0));
        // In the table view a root or empty selection opens nothing and does not fall through to
        // the tree.
        return;
    }
    m_tree->openSelected();
}

} // namespace vek
