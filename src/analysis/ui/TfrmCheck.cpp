/*
 * Runs the duplicate check dialog over the records a window shows, with its tabs added in Page
 * order. Ticked field boxes feed check(), which asks DuplicateCheck for groups and fills
 * DuplicateGroupsModel. Double-clicking a group makes showGroup open that group's records,
 * attached to the window's rules, and deleting one of them reruns the check. The whole table is
 * opened only the first time its tab is shown. m_deleted tells ShowDuplicateCheck to refresh the
 * window after the dialog closes.
 */
#include "TfrmCheck.h"

#include "analysis/DuplicateGroupsModel.h"
#include "grid/GridTableModel.h"
#include "grid/RecordRules.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/VekError.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace vek {

namespace {

// Must match the order the constructor adds tabs in: the field page from buildFieldPage first,
// then table, result and group.
enum Page { FieldPage, TablePage, ResultPage, GroupPage };

QTableView *readOnlyView(QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->verticalHeader()->setDefaultSectionSize(22);
    return v;
}

} // namespace

TfrmCheck::TfrmCheck(AppContext &ctx, const RecordSource &source, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_source(source), m_check(ctx.db, source.table, source.rows, source.dictionary)
{
    setWindowTitle(QStringLiteral("数据查重"));
    resize(720, 480);
    auto *layout = new QVBoxLayout(this);

    auto *buttons = new QHBoxLayout;
    auto *run = new QPushButton(QStringLiteral("查重"), this);
    run->setObjectName(QStringLiteral("btnCheck"));
    m_all = new QCheckBox(QStringLiteral("全选"), this);
    m_all->setChecked(true);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(run);
    buttons->addWidget(m_all);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);
    buildFieldPage();

    m_tableView = readOnlyView(this);
    m_pages->addTab(m_tableView, QStringLiteral("数据表"));

    m_groups = new DuplicateGroupsModel(this);
    m_resultView = readOnlyView(this);
    m_resultView->setModel(m_groups);
    m_resultView->setToolTip(QStringLiteral("双击显示重复的记录"));
    m_pages->addTab(m_resultView, QStringLiteral("查重结果"));

    auto *groupPage = new QWidget(this);
    auto *groupLayout = new QVBoxLayout(groupPage);
    m_groupView = readOnlyView(groupPage);
    m_delete = new QPushButton(QStringLiteral("删除"), groupPage);
    // Deleting needs rules that allow it; without rules the button stays disabled and deleteRecord
    // also does nothing.
    m_delete->setEnabled(m_source.rules && m_source.rules->mayDelete());
    groupLayout->addWidget(m_groupView, 1);
    groupLayout->addWidget(m_delete, 0, Qt::AlignRight);
    m_pages->addTab(groupPage, QStringLiteral("重复数据"));
    // The group tab stays hidden until a check finds groups or a group is shown.
    m_pages->setTabVisible(GroupPage, false);

    auto *status = new QHBoxLayout;
    for (QLabel *&panel : m_status) {
        panel = new QLabel(this);
        panel->setFrameShape(QFrame::StyledPanel);
        status->addWidget(panel, 1);
    }
    layout->addLayout(status);

    connect(run, &QPushButton::clicked, this, &TfrmCheck::check);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Disabled boxes belong to fields that cannot be checked and stay unchecked.
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) {
        for (QCheckBox *b : m_boxes)
            if (b->isEnabled())
                b->setChecked(on);
    });
    connect(m_resultView, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { showGroup(i.row()); });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        const QModelIndex i = m_groupView->currentIndex();
        if (i.isValid())
            deleteRecord(i.row());
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == TablePage)
            showTablePage();
    });
}

TfrmCheck::~TfrmCheck()
{
    // The last group's records were attached to the window's rules in showGroup; they are detached
    // before that model is destroyed.
    if (m_groupRecords && m_source.rules)
        m_source.rules->detach(m_groupRecords->records());
}

void TfrmCheck::ShowDuplicateCheck(AppContext &ctx, RecordWindow &window, QWidget *parent)
{
    // A record being edited may be one of the duplicates: it is saved (or dropped) first.
    if (!window.settle(SettleChoice::Ask))
        return;
    const RecordSource source = window.recordSource();
    if (!source.isValid()) {
        ctx.prompter.error(QStringLiteral("请先选择数据表!"));
        return;
    }
    // On a DbError while building the dialog, nothing is shown.
    std::unique_ptr<TfrmCheck> dlg;
    try {
        dlg = std::make_unique<TfrmCheck>(ctx, source, parent);
    } catch (const DbError &e) {
        ctx.prompter.error(e.message());
        return;
    }
    dlg->exec();
    // Only a deletion makes the window reload its records.
    if (dlg->deletedRecords())
        window.run(RecordCommand::Refresh);
}

void TfrmCheck::buildFieldPage()
{
    auto *area = new QScrollArea(this);
    auto *page = new QWidget(area);
    // Columns of 12 boxes, 20 pixels apart, columns 120 pixels apart.
    int i = 0;
    for (const DuplicateCheck::Field &f : m_check.fields()) {
        auto *box = new QCheckBox(f.caption, page);
        box->setToolTip(f.name);
        box->setProperty("field", f.name);
        box->setEnabled(f.checkable);
        box->setChecked(f.checkable);
        // The 13th box (i = 12) goes to column 1, row 0: x = 130, y = 10.
        box->setGeometry(10 + (i / 12) * 120, 10 + (i % 12) * 20, 116, 20);
        m_boxes.append(box);
        ++i;
    }
    // (i + 11) / 12 rounds up to whole columns, so 13 boxes need 2 and a width of 250; the height
    // fits 12 rows with a 10-pixel margin at each end.
    page->setMinimumSize(10 + ((i + 11) / 12) * 120, 10 + 12 * 20 + 10);
    area->setWidget(page);
    m_pages->addTab(area, QStringLiteral("查重字段"));
}

void TfrmCheck::showTablePage()
{
    // Loaded once; after a failed open m_table is reset so the next visit to the tab tries again.
    if (m_table)
        return;
    m_table = std::make_unique<GridTableModel>(m_ctx.db);
    try {
        m_table->open(m_source.table, {}, m_source.rows.sql(), m_source.rows.binds());
    } catch (const DbError &e) {
        m_table.reset();
        m_ctx.prompter.error(e.message());
        return;
    }
    QStringList captions;
    for (const DuplicateCheck::Field &f : m_check.fields())
        captions << f.caption;
    m_table->setTitles(captions);
    m_tableView->setModel(m_table.get());
    m_status[0]->setText(QStringLiteral("数据表1:%1").arg(m_table->rowCount()));
}

QStringList TfrmCheck::checkedFields() const
{
    QStringList names;
    for (QCheckBox *b : m_boxes)
        if (b->isEnabled() && b->isChecked())
            names << b->property("field").toString();
    return names;
}

QStringList TfrmCheck::captionsOf(const QStringList &fields) const
{
    QStringList captions;
    // Captions come out in the order of fields, one for each matching entry in m_check.fields().
    for (const QString &name : fields)
        for (const DuplicateCheck::Field &f : m_check.fields())
            if (f.name == name)
                captions << f.caption;
    return captions;
}

void TfrmCheck::setChecked(const QString &field, bool on)
{
    // Sets every box for that field, enabled or not.
    for (QCheckBox *b : m_boxes)
        if (b->property("field").toString() == field)
            b->setChecked(on);
}

bool TfrmCheck::check()
{
    const QStringList fields = checkedFields();
    // Returns false without touching the previous results, so deleteRecord does not reshow a group
    // then.
    if (fields.isEmpty()) {
        m_ctx.prompter.message(Prompter::systemCaption(), QStringLiteral("请选择查重字段!"), Prompter::Icon::Warning);
        m_pages->setCurrentIndex(FieldPage);
        return false;
    }
    QList<DuplicateCheck::Group> found;
    try {
        found = m_check.groups(fields);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    // Remembered because showGroup must build its condition from the fields of the last check, not
    // from boxes ticked since.
    m_grouped = fields;
    m_groups->setGroups(captionsOf(fields), std::move(found));
    m_pages->setTabVisible(GroupPage, m_groups->rowCount() > 0);
    m_pages->setCurrentIndex(ResultPage);
    m_status[2]->setText(QStringLiteral("查重结果:%1").arg(m_groups->rowCount()));
    return true;
}

void TfrmCheck::showGroup(int row)
{
    if (row < 0 || row >= m_groups->rowCount())
        return;
    // The rules are detached from the previous group's records before that model is replaced.
    const Condition c = m_check.groupCondition(m_grouped, m_groups->group(row));
    if (m_groupRecords && m_source.rules)
        m_source.rules->detach(m_groupRecords->records());
    auto model = std::make_unique<GridTableModel>(m_ctx.db);
    try {
        model->open(m_source.table, {}, c.sql(), c.binds());
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    QStringList captions;
    for (const DuplicateCheck::Field &f : m_check.fields())
        captions << f.caption;
    model->setTitles(captions);
    // The view takes the raw pointer before the move, and the pointer stays valid because the
    // object only passes between unique_ptrs.
    m_groupView->setModel(model.get());
    m_groupRecords = std::move(model);
    // Attaching the window's rules makes deletions on this page go through the same checks as in
    // the window.
    if (m_source.rules)
        m_source.rules->attach(m_groupRecords->records());
    // Kept so deleteRecord can come back to this row after rechecking.
    m_groupRow = row;
    m_pages->setTabVisible(GroupPage, true);
    m_pages->setCurrentIndex(GroupPage);
}

void TfrmCheck::deleteRecord(int row)
{
    if (!m_groupRecords || !m_source.rules)
        return;
    RecordSet &rs = m_groupRecords->records();
    try {
        if (!rs.seek(row))
            return;
        rs.remove(); // the rules check the right and ask first
    } catch (const RecordRefused &) {
        return;
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    // Recorded so ShowDuplicateCheck refreshes the window after the dialog closes.
    m_deleted = true;
    // The counts change: check again and stay on the same group while it is one.
    const int groupRow = m_groupRow;
    // If the deletion left fewer groups than groupRow, the result page stays in view instead.
    if (check() && groupRow < m_groups->rowCount())
        showGroup(groupRow);
}

int TfrmCheck::groupCount() const
{
    return m_groups->rowCount();
}

int TfrmCheck::groupRecordCount() const
{
    // 0 before any group has been shown.
    return m_groupRecords ? m_groupRecords->rowCount() : 0;
}

QString TfrmCheck::statusText(int panel) const
{
    return m_status[panel]->text();
}

} // namespace vek
