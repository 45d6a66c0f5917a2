/*
 * Shows a tree of field values delivered by GridSession and turns clicks on its nodes into record
 * filters. build only asks the session. The tree appears when classTreeReady reaches show, which
 * refills the model, keeps the chosen node when the fields are unchanged, and otherwise chooses
 * the root and applies its filter. Each item carries under kPathRole its path of values from level
 * 1 down. indexOf, nodeAt and selectedPath all find nodes by that path, so the stored paths must
 * match the values of the ClassNode children. m_fields, m_counts and m_root hold what was last
 * shown and feed rebuild, the menu and saveToFile.
 */
#include "ClassificationPane.h"

#include "grid/GridSession.h"
#include "platform/DbError.h"
#include "platform/RecordSet.h"
#include "platform/Prompter.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace vek {

namespace {
// The role holds the item's path as a QVariantList; the root item holds an empty list.
constexpr int kPathRole = Qt::UserRole + 1;
}

ClassificationPane::ClassificationPane(GridSession &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("ClassificationPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("classPaneCaption"));
    m_caption->setVisible(false);
    column->addWidget(m_caption);
    auto *top = new QHBoxLayout;
    m_fieldList = new QComboBox(this);
    m_fieldList->setObjectName(QStringLiteral("classFieldList"));
    top->addWidget(m_fieldList, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("classPaneClose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("隐藏分组"));
    top->addWidget(close);
    column->addLayout(top);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("classTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_model = new QStandardItemModel(this);
    m_tree->setModel(m_model);
    column->addWidget(m_tree, 1);

    connect(m_tree, &QTreeView::clicked, this, &ClassificationPane::clicked);
    connect(m_tree, &QTreeView::customContextMenuRequested, this, &ClassificationPane::showMenu);
    connect(close, &QToolButton::clicked, this, &ClassificationPane::collapseRequested);
    // Choosing a field here builds a fresh tree on that field alone and keeps the current counts
    // setting.
    connect(m_fieldList, &QComboBox::activated, this, [this](int i) {
        // A one-level tree of the field chosen above it.
        const QString field = m_fieldList->itemData(i).toString();
        if (!field.isEmpty())
            build(ClassFields{field, {}, {}}, m_counts);
    });
    // Results arrive by signal, so build returns before the tree changes.
    connect(&m_session, &GridSession::classTreeReady, this, &ClassificationPane::show);
    connect(&m_session, &GridSession::classTreeFailed, this, &ClassificationPane::buildFailed);
    refillFieldList();
}

void ClassificationPane::refillFieldList()
{
    m_fieldList->clear();
    for (const GridField &f : m_session.fields())
        m_fieldList->addItem(f.caption, f.name);
    // With at least two fields, the entry at index 1 is preselected rather than the first.
    if (m_fieldList->count() > 1)
        m_fieldList->setCurrentIndex(1);
}

void ClassificationPane::setFieldListVisible(bool on)
{
    m_fieldList->setVisible(on);
}

QList<QVariant> ClassificationPane::selectedPath() const
{
    // An invalid index gives an invalid variant, whose list is empty.
    const QVariantList path = m_tree->currentIndex().data(kPathRole).toList();
    return QList<QVariant>(path.begin(), path.end());
}

void ClassificationPane::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

void ClassificationPane::build(const ClassFields &fields, bool countsOn)
{
    m_session.requestClassTree(fields, countsOn);
}

void ClassificationPane::show(const ClassFields &fields, bool countsOn, const ClassNode &root)
{
    // The old tree is read before the model is cleared: whether the fields are the same, whether a
    // node was chosen, and that node's path.
    const bool sameFields = fields.list() == m_fields.list();
    const bool chosen = m_tree->currentIndex().isValid();
    const QList<QVariant> path = selectedPath();
    m_fields = fields;
    m_counts = countsOn;
    m_root = root;
    m_model->clear();
    auto *item = new QStandardItem(m_root.label);
    item->setData(QVariantList(), kPathRole);
    m_model->appendRow(item);
    addChildren(item, m_root);
    m_tree->expand(item->index());
    // The combo box follows the first field of the tree now shown.
    const int at = m_fieldList->findData(fields.f1);
    if (at >= 0)
        m_fieldList->setCurrentIndex(at);
    if (!chosen)
        return;
    // Counted afresh, the tree still shows the node whose records the grid shows.
    const QModelIndex same = sameFields ? indexOf(path) : QModelIndex();
    if (same.isValid()) {
        m_tree->setCurrentIndex(same);
        expandTo(same);
        return;
    }
    // The node is gone (or the tree is of other fields now): its filter goes with it.
    m_tree->setCurrentIndex(item->index());
    // The filter is reapplied only when a node below the root had been chosen and the records are
    // in Browse state. A failure is shown through the prompter, and nodeSelected is still emitted.
    if (!path.isEmpty() && m_session.records().state() == RecordSet::State::Browse) {
        try {
            m_session.selectClassNode(m_fields, m_root);
        } catch (const DbError &e) {
            m_session.context().prompter.error(e.message());
        }
        Q_EMIT nodeSelected();
    }
}

QModelIndex ClassificationPane::indexOf(const QList<QVariant> &path) const
{
    // The walk descends from the root item one level per path value, taking the child whose path
    // value at that depth matches. A miss gives an invalid index, which ends the loop. An empty
    // path returns the root item.
    QModelIndex index = m_model->index(0, 0);
    for (qsizetype depth = 0; depth < path.size() && index.isValid(); ++depth) {
        QModelIndex found;
        for (int r = 0; r < m_model->rowCount(index) && !found.isValid(); ++r) {
            const QModelIndex child = m_model->index(r, 0, index);
            if (child.data(kPathRole).toList().value(depth) == path.at(depth))
                found = child;
        }
        index = found;
    }
    return index;
}

void ClassificationPane::expandTo(const QModelIndex &index)
{
    // Only the ancestors are expanded; the node itself keeps its state.
    for (QModelIndex i = index.parent(); i.isValid(); i = i.parent())
        m_tree->expand(i);
}

void ClassificationPane::rebuild()
{
    // There is nothing to rebuild before any tree has a first field.
    if (!m_fields.f1.isEmpty())
        build(m_fields, m_counts);
}

void ClassificationPane::addChildren(QStandardItem *parent, const ClassNode &node)
{
    for (const ClassNode &child : node.children) {
        auto *item = new QStandardItem(child.label);
        item->setData(QVariantList(child.path.begin(), child.path.end()), kPathRole);
        parent->appendRow(item);
        addChildren(item, child);
    }
}

const ClassNode *ClassificationPane::nodeAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const QVariantList path = index.data(kPathRole).toList();
    // The walk goes through m_root's children by value, so the returned pointer points into m_root
    // and holds only until the next show replaces it.
    const ClassNode *node = &m_root;
    for (const QVariant &v : path) {
        const ClassNode *next = nullptr;
        for (const ClassNode &c : node->children) {
            if (c.value == v) {
                next = &c;
                break;
            }
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

void ClassificationPane::clicked(const QModelIndex &index)
{
    const ClassNode *node = nodeAt(index);
    // When m_settle is set and returns false, the click changes nothing.
    if (!node || (m_settle && !m_settle()))
        return;
    try {
        m_session.selectClassNode(m_fields, *node);
    } catch (const DbError &) {
        // No message is shown, and nodeSelected is not emitted.
        return; // the previous records stay
    }
    Q_EMIT nodeSelected();
}

bool ClassificationPane::selectValue(const QList<QVariant> &path)
{
    const QModelIndex index = indexOf(path);
    if (!index.isValid())
        return false;
    m_tree->setCurrentIndex(index);
    // This takes the same route as a user's click, including the settle check. The result is true
    // even when the click is refused or fails.
    clicked(index);
    return true;
}

void ClassificationPane::showMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("折叠"), m_tree, &QTreeView::collapseAll);
    menu.addAction(QStringLiteral("展开"), m_tree, &QTreeView::expandAll);
    QAction *counts = menu.addAction(QStringLiteral("显示记录数"));
    counts->setCheckable(true);
    counts->setChecked(m_counts);
    connect(counts, &QAction::triggered, this, [this](bool on) {
        // With no tree yet, only the setting changes. Otherwise the tree is counted again, and
        // show stores the new setting.
        if (m_fields.f1.isEmpty())
            m_counts = on;
        else
            build(m_fields, on);
    });
    menu.addAction(QStringLiteral("刷新"), this, &ClassificationPane::rebuild);
    menu.addAction(QStringLiteral("保存到文件"), this, &ClassificationPane::saveToFile);
    menu.exec(m_tree->viewport()->mapToGlobal(pos));
}

void ClassificationPane::saveToFile()
{
    // Into the user's temporary folder, never the program's.
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath("temp.txt");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_session.context().prompter.error(QStringLiteral("文件保存失败：") + path);
        return;
    }
    // Writes the last shown tree as UTF-8 over any earlier temp.txt, then hands the file to the
    // system to open.
    f.write(ClassTreeText(m_root).toUtf8());
    f.close();
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace vek
