/*
 * A QTreeWidget that shows the resource tree and stores each node's fields in item data roles, so
 * nodeOf() can rebuild a NodeRef from any item. render() replaces all items from a model, and
 * addNode() recurses through the children. Renaming and drag-and-drop are allowed only for the
 * system user. A rename sends the typed title to ResourceTreeOps::rename and restores the old
 * title if it is refused. Internal drops go to ResourceTreeOps::move, and the item itself moves
 * only when that succeeds. Successful changes emit changed(). Enter emits enterPressed instead of
 * the default handling.
 */
#include "ResourceTreeWidget.h"

#include "ResourcePictures.h"
#include "catalog/ResourceTreeOps.h"

#include <QAbstractItemDelegate>
#include <QDropEvent>
#include <QKeyEvent>

namespace vek {

namespace {

// The roles start above Qt::UserRole so they never clash with Qt's own. TitleRole keeps the last
// accepted title apart from the display text, which the editor overwrites.
enum Role { IdRole = Qt::UserRole + 1, ResourceIdRole, PictureRole, KindRole, ChildRole, TitleRole };

} // namespace

ResourceTreeWidget::ResourceTreeWidget(ResourceTreeOps &ops, QWidget *parent) : QTreeWidget(parent), m_ops(ops)
{
    setObjectName(QStringLiteral("resourceTree"));
    setHeaderLabel(QStringLiteral("资源列表"));
    setWindowTitle(QStringLiteral("资源列表"));
    // No edit triggers, so an item becomes editable only through startRename.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Starts as a non-system user, so drag-and-drop stays off until setSystemUser(true).
    setSystemUser(false);
    // Every other data write happens under a QSignalBlocker, so only editor commits reach
    // itemEdited.
    connect(this, &QTreeWidget::itemChanged, this, &ResourceTreeWidget::itemEdited);
    // closeEditor also fires when an edit is cancelled, when itemChanged never comes, so the
    // editable flag is cleared here too.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { endRename(); });
}

void ResourceTreeWidget::setSystemUser(bool system)
{
    m_system = system;
    setDragEnabled(system);
    setAcceptDrops(system);
    setDragDropMode(system ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
}

void ResourceTreeWidget::render(const ResourceTreeModel &model)
{
    // The pending rename pointer is dropped because clear() deletes every item.
    m_renameItem = nullptr;
    // Replaces the file list, so picture indices restart from the model's own list.
    m_filePictures = model.filePictures;
    setUpdatesEnabled(false);
    {
        // Blocks signals so clearing and refilling emit neither itemChanged nor
        // currentItemChanged.
        const QSignalBlocker block(this);
        clear();
        for (const TreeNode &n : model.roots)
            addNode(nullptr, n);
    }
    setUpdatesEnabled(true);
}

NodeRef ResourceTreeWidget::nodeOf(const QTreeWidgetItem *item) const
{
    if (!item)
        return {};
    return NodeRef{item->data(0, IdRole).toInt(), item->data(0, ResourceIdRole).toInt(),
                   item->data(0, TitleRole).toString(), item->data(0, PictureRole).toInt(),
                   NodeKind(item->data(0, KindRole).toInt())};
}

QTreeWidgetItem *ResourceTreeWidget::itemById(int id) const
{
    // Walks every item in order and returns the first match. The const_cast is there because the
    // iterator takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<ResourceTreeWidget *>(this)); *it; ++it) {
        if ((*it)->data(0, IdRole).toInt() == id)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *ResourceTreeWidget::itemForCode(const QString &code) const
{
    // An empty code or "0" means top level, so there is no parent item.
    if (code.isEmpty() || code == QLatin1String("0"))
        return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<ResourceTreeWidget *>(this)); *it; ++it) {
        // Items whose id is 0 are never treated as parents.
        if ((*it)->data(0, IdRole).toInt() != 0 && (*it)->data(0, ChildRole).toString() == code)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *ResourceTreeWidget::addNode(QTreeWidgetItem *parent, const TreeNode &node)
{
    // Blocked so the data writes below do not reach itemEdited.
    const QSignalBlocker block(this);
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, node.ref.title);
    item->setData(0, IdRole, node.ref.id);
    item->setData(0, ResourceIdRole, node.ref.resourceId);
    item->setData(0, KindRole, int(node.ref.kind));
    item->setData(0, ChildRole, node.child);
    item->setData(0, TitleRole, node.ref.title);
    setPicture(item, node.ref.picture);
    for (const TreeNode &c : node.children)
        addNode(item, c);
    return item;
}

void ResourceTreeWidget::setPicture(QTreeWidgetItem *item, int picture)
{
    const QSignalBlocker block(this);
    item->setData(0, PictureRole, picture);
    item->setIcon(0, TreePictureIcon(picture, m_filePictures));
}

int ResourceTreeWidget::addFilePicture(const QString &path)
{
    m_filePictures.append(path);
    // Returns the index of the new path. The first path added to an empty list gets
    // FirstFilePicture, the third gets FirstFilePicture + 2.
    return Picture::FirstFilePicture + int(m_filePictures.size()) - 1;
}

void ResourceTreeWidget::startRename()
{
    QTreeWidgetItem *item = currentItem();
    const NodeRef n = nodeOf(item);
    if (!m_system || !n.isValid() || n.isFormChild())
        return;
    m_renameItem = item;
    {
        const QSignalBlocker block(this);
        // setFlags emits itemChanged, so it is blocked here.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    editItem(item, 0);
}

void ResourceTreeWidget::itemEdited(QTreeWidgetItem *item, int column)
{
    // Reacts only to the commit of the item startRename opened, in column 0.
    if (!item || item != m_renameItem || column != 0)
        return;
    m_renameItem = nullptr;
    bool renamed = false;
    {
        const QSignalBlocker block(this);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        const QString stored = item->data(0, TitleRole).toString();
        const QString typed = item->text(0);
        // An unchanged title does nothing more. The editable flag is already cleared.
        if (typed == stored)
            return;
        const OpResult r = m_ops.rename(nodeOf(item), typed);
        renamed = r.ok();
        // A refused title gives the old text back.
        item->setText(0, renamed ? r.title : stored);
        item->setData(0, TitleRole, renamed ? r.title : stored);
    }
    // Emitted after the blocker's scope ends, because the blocker would also suppress this signal.
    if (renamed)
        Q_EMIT changed();
}

void ResourceTreeWidget::endRename()
{
    // After a commit, itemEdited has already cleared m_renameItem. This therefore acts only on
    // cancel.
    if (!m_renameItem)
        return;
    const QSignalBlocker block(this);
    m_renameItem->setFlags(m_renameItem->flags() & ~Qt::ItemIsEditable);
    m_renameItem = nullptr;
}

bool ResourceTreeWidget::dropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target)
{
    if (!dragged)
        return false;
    const OpResult r = m_ops.move(nodeOf(dragged), nodeOf(target));
    // A drop on empty space (null target) returns false, and the item is not moved in the widget.
    if (!r.ok() || !target)
        return false;
    // Detaches the item from its parent, or from the top level, before attaching it to the target.
    if (QTreeWidgetItem *from = dragged->parent())
        from->removeChild(dragged);
    else
        takeTopLevelItem(indexOfTopLevelItem(dragged));
    target->addChild(dragged);
    target->setExpanded(true);
    setCurrentItem(dragged);
    Q_EMIT changed();
    return true;
}

bool ResourceTreeWidget::dropAt(const QPoint &pos)
{
    // The dragged item is taken as the current item, where the drag started.
    return m_system && dropOn(currentItem(), itemAt(pos));
}

void ResourceTreeWidget::dropEvent(QDropEvent *event)
{
    // The widget moves nothing by itself: only a move the catalog took is shown.
    if (event->source() == this)
        dropAt(event->position().toPoint());
    // Accepting with IgnoreAction stops QTreeWidget's InternalMove from moving or removing the
    // source item itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void ResourceTreeWidget::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter during editing is left to the editor so it can commit.
    if (enter && state() != EditingState && currentItem()) {
        Q_EMIT enterPressed(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace vek
