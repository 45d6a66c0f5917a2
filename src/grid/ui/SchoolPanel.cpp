/*
 * Lists the rows of a students table under a condition in a tree widget, one entry per row. Each
 * entry keeps its row key in Qt::UserRole and has a check box when the user may update.
 * showStudents reads the rows, takes the column titles from the field dictionary and fills the
 * list. reload repeats the last query and restores the checks by key. runAction hands the checked
 * keys to the graduation or class-change batch, then drops the changed entries and emits
 * studentsChanged. updateCount runs after each change to the list, keeping the count label and the
 * buttons in step.
 */
#include "SchoolPanel.h"

#include "TfrmClassAdjust.h"

#include "dictionary/FieldDictionary.h"
#include "platform/AppContext.h"
#include "platform/Condition.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"
#include "security/Permissions.h"

#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// The check-all button's caption doubles as its state: toggleAll compares it with kCheckAll.
const QString kCheckAll = QStringLiteral("全部选中");
const QString kClearAll = QStringLiteral("全部清除");

// A null value gives an empty cell, a valid date in a Date column gives ISO form (yyyy-MM-dd), and
// any other value gives its toString text.
QString cellText(const QVariant &v, const ColumnInfo &c)
{
    if (v.isNull())
        return QString();
    if (c.kind == ColumnInfo::Kind::Date && v.canConvert<QDate>() && v.toDate().isValid())
        return v.toDate().toString(Qt::ISODate);
    return v.toString();
}

} // namespace

SchoolPanel::SchoolPanel(AppContext &ctx, const SchoolSetup &setup, const QString &table, const QString &title,
                         const QStringList &fields, bool mayUpdate, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_setup(setup), m_table(table), m_title(title), m_fields(fields),
      m_mayUpdate(mayUpdate),
      m_list(new QTreeWidget(this)), m_count(new QLabel(this)), m_checkAll(new QPushButton(kCheckAll, this)),
      m_action(new QPushButton(setup.actionCaption, this)), m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName("SchoolPanel");
    m_where = Condition::never(); // nobody until a class is chosen
    m_list->setObjectName("studentList");
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_count->setObjectName("countLabel");
    m_checkAll->setObjectName("checkAllButton");
    m_action->setObjectName("actionButton");
    m_close->setObjectName("closeButton");

    connect(m_checkAll, &QPushButton::clicked, this, &SchoolPanel::toggleAll);
    connect(m_action, &QPushButton::clicked, this, &SchoolPanel::runAction);
    connect(m_close, &QPushButton::clicked, this, &SchoolPanel::closeRequested);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_count);
    buttons->addStretch();
    buttons->addWidget(m_checkAll);
    buttons->addWidget(m_action);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    // Called here as well, so the label reads 0 and the action button starts disabled, since there
    // is no key expression yet.
    updateCount();
}

void SchoolPanel::reload()
{
    // The marks the user made stay on the students still listed.
    QHash<QString, Qt::CheckState> marks;
    // Checks are remembered by the row key's string form.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        marks.insert(item->data(0, Qt::UserRole).toString(), item->checkState(0));
    }
    showStudents(m_where, m_className);
    // Without the update right the entries have no check boxes, so nothing is restored.
    if (!m_mayUpdate)
        return;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        const auto mark = marks.constFind(item->data(0, Qt::UserRole).toString());
        // A student not listed before keeps the starting check state that showStudents gave it.
        if (mark != marks.constEnd())
            item->setCheckState(0, *mark);
    }
}

void SchoolPanel::showStudents(const Condition &where, const QString &className)
{
    m_where = where;
    m_className = className;
    // Cleared before the query, so a failing read leaves the list empty.
    m_list->clear();
    try {
        RecordSet rows(m_ctx.db);
        rows.open(m_table, m_fields, where.sql(), where.binds());
        // A read-only record set leaves m_keyExpr empty, which disables the action button and
        // makes runAction return without a batch.
        m_keyExpr = rows.readOnly() ? QString() : rows.keyExpression();

        FieldDictionary dict(m_ctx.db);
        const DictionaryKey key(m_title, rows.table());
        ColumnList shown;
        QStringList titles;
        for (const ColumnInfo &c : rows.columns()) {
            // The status field is never listed, compared case-insensitively.
            if (c.name.compare(m_setup.statusField, Qt::CaseInsensitive) == 0)
                continue;
            shown << c;
            // The number field keeps its raw name as its title; the other columns get their grid
            // titles from the dictionary under the resource title and the table.
            titles << (c.name.compare(m_setup.numberField, Qt::CaseInsensitive) == 0
                           ? c.name
                           : dict.GetGridTitle(key, c.name));
        }
        m_list->setColumnCount(int(shown.size()));
        m_list->setHeaderLabels(titles);

        // The items are collected first and added to the list in one call.
        QList<QTreeWidgetItem *> items;
        for (int r = 0; r < rows.rowCount(); ++r) {
            auto *item = new QTreeWidgetItem;
            for (int c = 0; c < shown.size(); ++c)
                item->setText(c, cellText(rows.valueAt(r, shown[c].name), shown[c]));
            // The row key is what checkedKeys hands to the batch and what reload matches checks
            // by.
            item->setData(0, Qt::UserRole, rows.keyAt(r));
            // Without the right to change them there is nothing to tick students for.
            if (m_mayUpdate) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, m_setup.startChecked ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            }
            items << item;
        }
        m_list->addTopLevelItems(items);
    } catch (const DbError &e) {
        // Clearing again also drops what was set before the failure, such as the columns and
        // titles.
        m_list->clear();
        m_ctx.prompter.error(e.message());
    }
    // Runs on failure as well, so the buttons follow an empty list.
    updateCount();
}

int SchoolPanel::studentCount() const
{
    return m_list->topLevelItemCount();
}

QVariantList SchoolPanel::checkedKeys() const
{
    QVariantList keys;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            keys << item->data(0, Qt::UserRole);
    }
    return keys;
}

void SchoolPanel::toggleAll()
{
    const bool check = m_checkAll->text() == kCheckAll;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    // The caption flips only here; ticking entries by hand does not change it.
    m_checkAll->setText(check ? kClearAll : kCheckAll);
}

void SchoolPanel::runAction()
{
    // The button is already disabled without the right, but a direct call is refused here too.
    if (!m_mayUpdate) {
        m_ctx.prompter.error(Permissions::noRightsText());
        return;
    }
    if (m_keyExpr.isEmpty())
        return;
    // Any other kind does nothing.
    if (m_setup.kind == SchoolKind::Graduate)
        graduate();
    else if (m_setup.kind == SchoolKind::ChangeClass || m_setup.kind == SchoolKind::Promote)
        changeClass();
}

void SchoolPanel::graduate()
{
    if (!m_ctx.prompter.confirm(GraduateConfirmText()))
        return;
    try {
        // The list changes only after the batch returns, so a DbError leaves every entry and check
        // in place.
        const int n = GraduateStudents(m_ctx.db, m_table, m_setup, checkedKeys(), m_keyExpr);
        removeChecked();
        Q_EMIT studentsChanged();
        m_ctx.prompter.info(GraduateDoneText(n));
    } catch (const DbError &e) {
        m_ctx.prompter.error(QStringLiteral("毕业处理失败，没有学生被修改: ") + e.message());
    }
}

void SchoolPanel::changeClass()
{
    QStringList names;
    try {
        // The shown class is passed along with the setup; a failing read stops before any choice
        // is offered.
        names = SchoolClassNames(m_ctx.db, m_setup, m_className);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    // A chooser set with setClassChooser replaces the dialog.
    const std::optional<QString> target =
        m_chooser ? m_chooser(names) : TfrmClassAdjust::choose(window(), names);
    // An empty class name is treated like a cancel.
    if (!target || target->isEmpty())
        return;
    try {
        const int n = ChangeStudentsClass(m_ctx.db, m_table, m_setup, checkedKeys(), m_keyExpr, *target);
        removeChecked();
        Q_EMIT studentsChanged();
        m_ctx.prompter.info(ClassChangeDoneText(n));
    } catch (const DbError &e) {
        m_ctx.prompter.error(QStringLiteral("班级调整失败，没有学生被修改: ") + e.message());
    }
}

void SchoolPanel::removeChecked()
{
    // Going backwards keeps the indexes still to visit valid as items are taken; takeTopLevelItem
    // gives up ownership, so the item is deleted here.
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            delete m_list->takeTopLevelItem(i);
    }
    updateCount();
}

void SchoolPanel::updateCount()
{
    m_count->setText(QStringLiteral("学生数:") + QString::number(studentCount()));
    // Nothing to do without students; without row keys (a table without a primary key)
    // a batch could not name its rows.
    m_action->setEnabled(m_mayUpdate && !m_keyExpr.isEmpty() && studentCount() > 0);
    // Unlike the action button, checking all needs no row keys.
    m_checkAll->setEnabled(m_mayUpdate && studentCount() > 0);
    // Emitted on every call, even when the count is unchanged.
    Q_EMIT countChanged(studentCount());
}

} // namespace vek
