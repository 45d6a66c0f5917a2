/*
 * Drives the resource tree UI. It stacks a ResourceTreeWidget and an OutlookBar in one
 * QStackedWidget, creates the tree's context-menu actions and the style actions, and relays the
 * children's signals. rebuild() reads the catalog into m_model and pushes that model to the tree,
 * the outlook bar and the resource menu, then clears the changed flag. Maintenance commands go
 * through m_ops and patch only the tree widget in place, setting m_changed. The outlook bar and
 * the menu catch up at the next rebuild, which toggleTreeView runs when the flag is set. A user
 * level of 0 gates editing, both in updateActions and again inside each slot.
 */
#include "ResourceTreeView.h"

#include "OutlookBar.h"
#include "ResourceMenuBuilder.h"
#include "ResourcePictures.h"
#include "ResourceTreeWidget.h"
#include "TfrmOrder.h"
#include "TfrmToolAdd.h"
#include "platform/AppContext.h"
#include "platform/AppPaths.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vek {

ResourceTreeView::ResourceTreeView(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_ops(ctx)
{
    setObjectName(QStringLiteral("resourceTreeView"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("resourceStack"));
    // The tree must exist before createActions, which connects actExpand and actCollapse to it.
    m_tree = new ResourceTreeWidget(m_ops, m_stack);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_outlook = new OutlookBar(m_ops, m_stack);
    m_stack->addWidget(m_tree);
    m_stack->addWidget(m_outlook);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // The resource menu stays empty until rebuild() fills it through ResourceMenuBuilder.
    m_resourceMenu = new QMenu(this);
    m_resourceMenu->setObjectName(QStringLiteral("resourceMenu"));
    // Must run before updateActions and before the context menu is shown. updateActions looks
    // actions up by name, and the popup lambda uses m_treeMenu.
    createActions();

    // A tree edit only sets the flag. The other views are refreshed by a later rebuild.
    connect(m_tree, &ResourceTreeWidget::changed, this, [this] { markChanged(); });
    connect(m_outlook, &OutlookBar::openRequested, this, &ResourceTreeView::openRequested);
    connect(m_outlook, &OutlookBar::systemFunctionRequested, this, &ResourceTreeView::systemFunctionRequested);
    // All three open gestures go through openItem, which decides by node kind whether this gesture
    // opens the node.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { openItem(item, OpenBy::DoubleClick); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { openItem(item, OpenBy::Click); });
    connect(m_tree, &ResourceTreeWidget::enterPressed, this, [this](QTreeWidgetItem *item) { openItem(item, OpenBy::Enter); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    // The requested position is in viewport coordinates, so it is mapped to global coordinates for
    // popup.
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_treeMenu->popup(m_tree->viewport()->mapToGlobal(pos)); });
    updateActions();
}

ResourceTreeView::~ResourceTreeView() = default;

void ResourceTreeView::setSources(const ResourceTreeSources &sources)
{
    // An empty resolveFile leaves in place whatever resolver m_ops already has.
    m_sources = sources;
    if (sources.resolveFile)
        m_ops.setFileResolver(sources.resolveFile);
}

void ResourceTreeView::setTemplateActions(const QList<QAction *> &actions)
{
    // Templates are keyed by objectName. Null or unnamed actions are skipped, and a later action
    // with the same name replaces an earlier one.
    m_templates.clear();
    for (QAction *a : actions) {
        if (a && !a->objectName().isEmpty())
            m_templates.insert(a->objectName(), a);
    }
}

void ResourceTreeView::createActions()
{
    m_treeMenu = new QMenu(this);
    m_treeMenu->setObjectName(QStringLiteral("treeMenu"));
    // Each entry gives a tree-menu action its object name, caption and slot. The expand and
    // collapse entries have no slot here and are wired to m_tree after the loop.
    const struct {
        const char *name, *caption;
        void (ResourceTreeView::*slot)();
    } defs[] = {
        {"actNewMainDir", "新建主目录", &ResourceTreeView::newMainDirectory},
        {"actNewSubDir", "新建目录", &ResourceTreeView::newSubDirectory},
        {"actRename", "编辑结点名称", &ResourceTreeView::startRename},
        {"actDelete", "删除", &ResourceTreeView::deleteSelected},
        {"actOrder", "调整顺序...", &ResourceTreeView::orderSiblings},
        {"actAddExternal", "外部应用(&E)...", &ResourceTreeView::addExternal},
        {"actEditExternal", "编辑外部应用...", &ResourceTreeView::editExternal},
        {"actProperties", "属性(&P)...", &ResourceTreeView::showProperties},
        {"actExpand", "展开", nullptr},
        {"actCollapse", "折叠", nullptr},
    };
    for (const auto &d : defs) {
        // Captions are UTF-8 literals, hence fromUtf8. Names are plain ASCII.
        QAction *a = m_treeMenu->addAction(QString::fromUtf8(d.caption));
        a->setObjectName(QString::fromLatin1(d.name));
        if (d.slot)
            connect(a, &QAction::triggered, this, d.slot);
        // Stored by name so updateActions can enable or disable each action.
        m_actions.insert(a->objectName(), a);
    }
    connect(m_actions["actExpand"], &QAction::triggered, m_tree, &QTreeWidget::expandAll);
    connect(m_actions["actCollapse"], &QAction::triggered, m_tree, &QTreeWidget::collapseAll);

    m_styleMenu = new QMenu(this);
    m_styleMenu->setObjectName(QStringLiteral("styleMenu"));
    m_styleGroup = new QActionGroup(this);
    // An exclusive group, so ticking one style unticks the others.
    m_styleGroup->setExclusive(true);
    // The data column holds the style number: 0, 1 or 2 for the outlook looks, and -1 for the tree
    // window. chooseStyle ignores the preset when the style is -1.
    const struct {
        const char *name, *caption;
        int style, preset;
    } styles[] = {{"styleOutlook", "Outlook风格", 0, 2},
                  {"style2000", "2000风格", 1, 9},
                  {"styleXP", "XP风格", 2, 10},
                  {"styleTree", "树型窗口", -1, 0}};
    for (const auto &s : styles) {
        QAction *a = m_styleMenu->addAction(QString::fromUtf8(s.caption));
        a->setObjectName(QString::fromLatin1(s.name));
        a->setCheckable(true);
        // rebuild, tickedStyle and chooseStyle find the action for a style by comparing against
        // this data.
        a->setData(s.style);
        m_styleGroup->addAction(a);
        // Copies the values so the lambda captures numbers, not a reference to the loop variable.
        const int style = s.style, preset = s.preset;
        connect(a, &QAction::triggered, this, [this, style, preset] { chooseStyle(style, preset); });
    }
}

NodeRef ResourceTreeView::selectedNode() const
{
    return m_tree->selectedNode();
}

int ResourceTreeView::outlookPreset() const
{
    return m_outlook->preset();
}

void ResourceTreeView::rebuild()
{
    // With no open database the views are emptied rather than built.
    if (!m_ctx.db.isOpen()) {
        clear();
        return;
    }
    // On a DbError the message is shown and the model is reset to empty, so all views render
    // nothing instead of stale data.
    try {
        m_model = ResourceTree::build(m_ctx, m_sources);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        m_model = ResourceTreeModel{};
    }
    m_ctx.shownResourceTitles = m_model.shownTitles;
    // Level 0 counts as the system user. This turns on drag-and-drop in the tree and is passed on
    // to the outlook bar.
    const bool system = m_ctx.user.level == 0;
    m_tree->render(m_model);
    m_tree->setSystemUser(system);
    m_outlook->render(m_model.groups, system);

    ResourceMenuBuilder::Hooks hooks;
    hooks.open = [this](int id, const QString &title, int picture) { Q_EMIT openRequested(id, title, picture); };
    hooks.style = [this](int style, int preset) { chooseStyle(style, preset); };
    // A copy is captured by value, so the icon hook keeps working even if m_model is replaced
    // later.
    const QStringList files = m_model.filePictures;
    hooks.icon = [files](int picture) { return TreePictureIcon(picture, files); };
    // Fixed items copy the actions from m_templates. If setTemplateActions was not called first,
    // those copies come out disabled.
    ResourceMenuBuilder::build(m_resourceMenu, m_model, m_templates, hooks);

    updateActions();

    // Ticks the action whose data equals the model's style. setChecked does not emit triggered, so
    // chooseStyle does not run here. If no action matches, the previous tick remains.
    for (QAction *a : m_styleGroup->actions()) {
        if (a->data().toInt() == m_model.style)
            a->setChecked(true);
    }
    m_outlook->applyPreset(m_model.outlookPreset);
    // Clears the changed flag and always switches to the outlook page. toggleTreeView relies on
    // this when it picks the page afterwards.
    m_changed = false;
    showPage(false);
    Q_EMIT rebuilt(resourceMenuHasResources());
}

void ResourceTreeView::clear()
{
    m_model = ResourceTreeModel{};
    m_ctx.shownResourceTitles.clear();
    m_tree->render(m_model);
    m_outlook->clearGroups();
    m_resourceMenu->clear();
    // Also deletes submenus parented directly to the resource menu, so repeated clears do not
    // leave them behind.
    qDeleteAll(m_resourceMenu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly));
    updateActions();
}

void ResourceTreeView::updateActions()
{
    const bool system = m_ctx.user.level == 0;
    const NodeRef n = selectedNode();
    // "row" means a real catalog row. Form children cannot be renamed, deleted or reordered.
    const bool row = n.isValid() && !n.isFormChild();
    m_actions["actNewMainDir"]->setEnabled(system);
    m_actions["actNewSubDir"]->setEnabled(system);
    m_actions["actRename"]->setEnabled(system && row);
    m_actions["actDelete"]->setEnabled(system && row);
    m_actions["actOrder"]->setEnabled(system && row);
    m_actions["actAddExternal"]->setEnabled(system && m_ctx.db.isOpen());
    m_actions["actEditExternal"]->setEnabled(system && row && n.kind == NodeKind::External);
    // Properties are available for any non-directory node, including form children and for
    // non-system users.
    m_actions["actProperties"]->setEnabled(n.isValid() && n.kind != NodeKind::Directory);
}

bool ResourceTreeView::treeViewShown() const
{
    return m_stack->currentWidget() == m_tree;
}

void ResourceTreeView::showPage(bool treePage)
{
    // The cast gives both branches of the conditional the same type.
    m_stack->setCurrentWidget(treePage ? static_cast<QWidget *>(m_tree) : m_outlook);
}

void ResourceTreeView::toggleTreeView()
{
    // The target page is decided before rebuild, because rebuild switches to the outlook page. For
    // example, with the tree showing and changes pending, toTree is false, and showPage(false)
    // keeps the outlook page.
    const bool toTree = !treeViewShown();
    if (m_changed)
        rebuild();
    showPage(toTree);
}

int ResourceTreeView::tickedStyle() const
{
    QAction *a = m_styleGroup->checkedAction();
    return a ? a->data().toInt() : -1;
}

void ResourceTreeView::saveStyle(IniFile &ini) const
{
    const int style = tickedStyle();
    // A style of -1 writes nothing, so any value already in the INI file is left as it was.
    if (style >= 0)
        ini.setInt(QStringLiteral("Outlook"), QStringLiteral("style"), style);
}

void ResourceTreeView::chooseStyle(int style, int preset)
{
    // Keeps the group's tick in sync when this is called through the menu builder's hook rather
    // than by triggering a style action.
    for (QAction *a : m_styleGroup->actions()) {
        if (a->data().toInt() == style)
            a->setChecked(true);
    }
    // A negative style shows the tree page, and the preset is ignored.
    if (style < 0) {
        showPage(true);
    } else {
        m_outlook->applyPreset(preset);
        showPage(false);
    }
    Q_EMIT styleChanged(style);
}

void ResourceTreeView::openSelected()
{
    openItem(m_tree->currentItem(), OpenBy::Enter);
}

void ResourceTreeView::openItem(QTreeWidgetItem *item, OpenBy by)
{
    // A null item gives an invalid NodeRef and returns here.
    const NodeRef n = m_tree->nodeOf(item);
    if (!n.isValid() || n.kind == NodeKind::Directory)
        return;
    // Built-in modules open at a single click, everything else at a double click; Enter opens both.
    const bool module = n.kind == NodeKind::Module;
    // Click opens only modules, double-click opens only non-modules, and Enter opens either. A
    // double-click on a module also delivers a click, so the module opens once rather than twice.
    if ((by == OpenBy::Click && !module) || (by == OpenBy::DoubleClick && module))
        return;
    Q_EMIT openRequested(n.resourceId, n.title, n.picture);
}

void ResourceTreeView::addNewNode(const OpResult &r, NodeKind kind, const QString &filePath)
{
    TreeNode node;
    // The operation's id fills both the node id and the resource id.
    node.ref = NodeRef{r.id, r.id, r.title, r.picture, kind};
    node.parent = r.parentCode;
    node.child = r.code;
    // A result picture of FirstFilePicture means "use the file's own icon". The path is appended
    // to the tree's file list and the node gets the new index. With three paths already listed, it
    // becomes FirstFilePicture + 3.
    if (r.picture == Picture::FirstFilePicture)
        node.ref.picture = m_tree->addFilePicture(filePath);
    // itemForCode returns null for an empty or "0" parent code, so the node goes to the top level
    // and nothing is expanded.
    QTreeWidgetItem *parent = m_tree->itemForCode(r.parentCode);
    QTreeWidgetItem *item = m_tree->addNode(parent, node);
    if (parent)
        parent->setExpanded(true);
    m_tree->setCurrentItem(item);
    markChanged();
}

void ResourceTreeView::newMainDirectory()
{
    const OpResult r = m_ops.newMainDirectory();
    if (r.ok())
        addNewNode(r, NodeKind::Directory, {});
}

void ResourceTreeView::newSubDirectory()
{
    const OpResult r = m_ops.newSubDirectory(selectedNode());
    if (r.ok())
        addNewNode(r, NodeKind::Directory, {});
}

void ResourceTreeView::startRename()
{
    // The level check is repeated here because slots can be called directly, not only through the
    // enabled action.
    if (m_ctx.user.level == 0)
        m_tree->startRename();
}

void ResourceTreeView::deleteSelected()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // The item is deleted only after the catalog removal succeeds. Deleting a QTreeWidgetItem also
    // deletes its children.
    if (m_ops.remove(m_tree->nodeOf(item)).ok()) {
        delete item;
        markChanged();
    }
}

void ResourceTreeView::orderSiblings()
{
    const NodeRef n = selectedNode();
    if (m_ctx.user.level != 0 || !n.isValid() || n.isFormChild())
        return;
    TfrmOrder dlg(m_ops, n, this);
    // When there are no siblings to order, the dialog is not shown.
    if (dlg.entries().isEmpty())
        return;
    // An accepted order triggers a full rebuild, which also clears the changed flag and switches
    // to the outlook page.
    if (dlg.exec() == QDialog::Accepted)
        rebuild();
}

void ResourceTreeView::addExternal()
{
    if (m_ctx.user.level != 0 || !m_ctx.db.isOpen())
        return;
    TfrmToolAdd dlg(TfrmToolAdd::Mode::New, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The new external node goes under the selected node, which may be invalid when nothing is
    // selected.
    const OpResult r = m_ops.addExternal(selectedNode(), dlg.title(), dlg.address());
    if (r.ok())
        addNewNode(r, NodeKind::External, AppPaths::resolveStoredPath(dlg.address()));
}

void ResourceTreeView::editExternal()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const NodeRef n = m_tree->nodeOf(item);
    if (m_ctx.user.level != 0 || n.kind != NodeKind::External || n.isFormChild())
        return;
    bool found = false;
    ResourceRow row;
    try {
        // Rereads the row from the database to prefill the dialog. A missing row ends silently.
        row = ResourceTree::readRow(m_ctx.db, n.id, &found);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    if (!found)
        return;
    TfrmToolAdd dlg(TfrmToolAdd::Mode::Edit, this);
    dlg.setValues(row.title, row.exeFileName);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const OpResult r = m_ops.editExternal(n, dlg.address());
    if (!r.ok())
        return;
    // Updates the icon in place. A FirstFilePicture result appends the resolved path as a new file
    // picture.
    m_tree->setPicture(item, r.picture == Picture::FirstFilePicture
                                 ? m_tree->addFilePicture(AppPaths::resolveStoredPath(dlg.address()))
                                 : r.picture);
    markChanged();
}

void ResourceTreeView::showProperties()
{
    // Emits only when properties returns a value.
    if (const auto p = m_ops.properties(selectedNode()))
        Q_EMIT propertiesRequested(*p);
}

} // namespace vek
