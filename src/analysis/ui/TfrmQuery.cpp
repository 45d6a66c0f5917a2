/*
 * Runs the query dialog for a record window. The "条件" page turns the chosen field, operator, value
 * and join into terms in a QueryBuilder, or takes a typed expression. The "排序" page orders fields
 * with a descending checkbox each. run() builds the condition and ORDER BY text and passes them to
 * the Apply callback, and the dialog closes only when that callback succeeds. RunQueryBuilder
 * clears a query already shown; otherwise it reuses the dialog kept as a child of the window,
 * which keeps its builder and terms.
 */
#include "TfrmQuery.h"

#include "grid/ui/RecordWindow.h"
#include "platform/AppContext.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "dictionary/PinyinInitials.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vek {

namespace {

// Heads every error message from run().
const QString kQueryError = QStringLiteral("输入的查询条件错误!");
// Date shortcuts: chooseDate() handles "本年" itself and passes the others to
// QueryBuilder::dateSpan.
const QStringList kDateChoices = {QStringLiteral("本年"), QStringLiteral("本季度"), QStringLiteral("本月"),
                                  QStringLiteral("本周"), QStringLiteral("当天")};
// Indexes into m_sortButtons, in the same order as the button texts in buildSortPage().
enum SortButton { ToSort, Back, AllToSort, AllBack, Up, Down };

} // namespace

// The condition page is built before the sort page; both fill from m_builder.fields().
TfrmQuery::TfrmQuery(AppContext &ctx, QueryBuilder builder, Apply apply, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_builder(std::move(builder)), m_apply(std::move(apply))
{
    setWindowTitle(QStringLiteral("查询"));
    resize(640, 460);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    auto *conditionPage = new QWidget(m_pages);
    auto *sortPage = new QWidget(m_pages);
    m_pages->addTab(conditionPage, QStringLiteral("条件"));
    m_pages->addTab(sortPage, QStringLiteral("排序"));
    layout->addWidget(m_pages, 1);
    buildConditionPage(conditionPage);
    buildSortPage(sortPage);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // A failed run() leaves the dialog open, after the error was shown.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (run())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // currentIndexChanged is connected after the combo is filled, so the first field's initial
    // selection emits nothing; this call fills its operators and values.
    if (m_field->count() > 0)
        fieldChosen();
}

void TfrmQuery::buildConditionPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    m_field = new QComboBox(page);
    for (const QueryField &f : m_builder.fields())
        m_field->addItem(f.caption, f.name);
    m_op = new QComboBox(page);
    m_value = new QLineEdit(page);
    m_dates = new QToolButton(page);
    m_dates->setText(QStringLiteral("…"));
    m_dates->setPopupMode(QToolButton::InstantPopup);
    auto *dateMenu = new QMenu(m_dates);
    for (const QString &choice : kDateChoices)
        dateMenu->addAction(choice, this, [this, choice] { chooseDate(choice); });
    m_dates->setMenu(dateMenu);
    // A right-click in the value box shows the date menu instead of the standard menu, and only
    // while the date button is visible, that is, for a date field.
    m_value->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_value, &QWidget::customContextMenuRequested, this, [this, dateMenu](const QPoint &pos) {
        if (m_dates->isVisible())
            dateMenu->popup(m_value->mapToGlobal(pos));
    });

    grid->addWidget(new QLabel(QStringLiteral("字段"), page), 0, 0);
    grid->addWidget(m_field, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("运算"), page), 0, 1);
    grid->addWidget(m_op, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("值"), page), 0, 2);
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_value, 1);
    valueRow->addWidget(m_dates);
    grid->addLayout(valueRow, 1, 2);

    auto *joins = new QHBoxLayout;
    m_and = new QRadioButton(QStringLiteral("并且"), page);
    m_or = new QRadioButton(QStringLiteral("或者"), page);
    m_or->setChecked(true);
    joins->addWidget(m_and);
    joins->addWidget(m_or);
    auto *add = new QPushButton(QStringLiteral("添加"), page);
    auto *remove = new QPushButton(QStringLiteral("删除"), page);
    m_edit = new QPushButton(QStringLiteral("编辑"), page);
    // While checked, the expression is editable; unchecking hands the text to the builder as a
    // typed expression.
    m_edit->setCheckable(true);
    joins->addWidget(add);
    joins->addWidget(remove);
    joins->addWidget(m_edit);
    joins->addStretch();
    grid->addLayout(joins, 2, 0, 1, 3);

    auto *valuesBox = new QGroupBox(QStringLiteral("可选值"), page);
    m_valueList = new QListWidget(valuesBox);
    (new QVBoxLayout(valuesBox))->addWidget(m_valueList);
    auto *listBox = new QGroupBox(QStringLiteral("条件列表"), page);
    m_conditions = new QListWidget(listBox);
    (new QVBoxLayout(listBox))->addWidget(m_conditions);
    auto *exprBox = new QGroupBox(QStringLiteral("条件表达式"), page);
    m_expression = new QPlainTextEdit(exprBox);
    m_expression->setReadOnly(true);
    (new QVBoxLayout(exprBox))->addWidget(m_expression);
    grid->addWidget(valuesBox, 3, 0, 2, 1);
    grid->addWidget(listBox, 3, 1, 1, 2);
    grid->addWidget(exprBox, 4, 1, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);

    connect(m_field, &QComboBox::currentIndexChanged, this, &TfrmQuery::fieldChosen);
    // Keyboard moves copy a value only while the list has focus, so refilling the list does not
    // overwrite what was typed; clicks always copy.
    connect(m_valueList, &QListWidget::currentTextChanged, this, [this](const QString &v) {
        if (!v.isEmpty() && m_valueList->hasFocus())
            m_value->setText(v);
    });
    connect(m_valueList, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { m_value->setText(i->text()); });
    // textEdited fires only for user typing, not for setText, so copying a value from the list
    // does not refilter it; setValue() filters explicitly.
    connect(m_value, &QLineEdit::textEdited, this, &TfrmQuery::filterValues);
    connect(add, &QPushButton::clicked, this, &TfrmQuery::addCondition);
    // "删除" clears every condition, not only the selected one.
    connect(remove, &QPushButton::clicked, this, &TfrmQuery::clearConditions);
    connect(m_edit, &QPushButton::toggled, this, [this](bool on) {
        m_expression->setReadOnly(!on);
        if (!on)
            m_builder.setTypedExpression(m_expression->toPlainText());
    });
}

void TfrmQuery::buildSortPage(QWidget *page)
{
    auto *row = new QHBoxLayout(page);
    auto *fieldsBox = new QGroupBox(QStringLiteral("字段列表"), page);
    m_sortFields = new QListWidget(fieldsBox);
    (new QVBoxLayout(fieldsBox))->addWidget(m_sortFields);
    for (const QueryField &f : m_builder.fields()) {
        auto *item = new QListWidgetItem(f.caption, m_sortFields);
        item->setData(Qt::UserRole, f.name);
    }
    auto *buttons = new QVBoxLayout;
    const char *texts[] = {">", "<", ">>", "<<", "↑", "↓"};
    for (int i = 0; i < 6; ++i) {
        m_sortButtons[i] = new QPushButton(QString::fromUtf8(texts[i]), page);
        buttons->addWidget(m_sortButtons[i]);
    }
    buttons->addStretch();
    auto *sortBox = new QGroupBox(QStringLiteral("排序字段"), page);
    m_sortList = new QListWidget(sortBox);
    m_sortList->setToolTip(QStringLiteral("选中复选框字段降序，否则升序"));
    (new QVBoxLayout(sortBox))->addWidget(m_sortList);
    row->addWidget(fieldsBox, 1);
    row->addLayout(buttons);
    row->addWidget(sortBox, 1);

    connect(m_sortButtons[ToSort], &QPushButton::clicked, this, [this] { moveToSort(m_sortFields->currentRow()); });
    connect(m_sortButtons[Back], &QPushButton::clicked, this, [this] { moveBack(m_sortList->currentRow()); });
    connect(m_sortButtons[AllToSort], &QPushButton::clicked, this, [this] {
        while (m_sortFields->count() > 0)
            moveToSort(0);
    });
    connect(m_sortButtons[AllBack], &QPushButton::clicked, this, [this] {
        while (m_sortList->count() > 0)
            moveBack(0);
    });
    // Moves the current sort item one place and keeps it current; a move past either end does
    // nothing: Up at row 0 gives other = -1 and returns.
    auto swap = [this](int by) {
        const int row = m_sortList->currentRow();
        const int other = row + by;
        if (row < 0 || other < 0 || other >= m_sortList->count())
            return;
        QListWidgetItem *item = m_sortList->takeItem(row);
        m_sortList->insertItem(other, item);
        m_sortList->setCurrentRow(other);
    };
    connect(m_sortButtons[Up], &QPushButton::clicked, this, [swap] { swap(-1); });
    connect(m_sortButtons[Down], &QPushButton::clicked, this, [swap] { swap(1); });
    connect(m_sortFields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { moveToSort(m_sortFields->row(i)); });
    connect(m_sortList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) { moveBack(m_sortList->row(i)); });
    connect(m_sortFields, &QListWidget::currentRowChanged, this, &TfrmQuery::updateSortButtons);
    connect(m_sortList, &QListWidget::currentRowChanged, this, &TfrmQuery::updateSortButtons);
    updateSortButtons();
}

// Null when the combo is empty or the builder does not know the name.
const QueryField *TfrmQuery::currentField() const
{
    return m_builder.field(m_field->currentData().toString());
}

// Everything is cleared before the null check, so with no field every box stays empty. The date
// button shows only for date fields. When reading values fails, the error is shown and the list
// stays empty.
void TfrmQuery::fieldChosen()
{
    const QueryField *f = currentField();
    m_value->clear();
    m_op->clear();
    m_valueList->clear();
    m_allValues.clear();
    if (!f)
        return;
    for (QueryOp op : QueryOpsFor(*f))
        m_op->addItem(QueryOpText(op), int(op));
    m_op->setCurrentIndex(0);
    m_dates->setVisible(f->isDate());
    try {
        m_allValues = m_builder.valueList(*f);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    m_valueList->addItems(m_allValues);
}

// Keeps the values whose initials match what was typed; when none match, the full list is shown
// instead of an empty one.
void TfrmQuery::filterValues(const QString &typed)
{
    QStringList shown = itemsMatchingInitials(m_allValues, typed);
    if (shown.isEmpty())
        shown = m_allValues;
    m_valueList->clear();
    m_valueList->addItems(shown);
}

void TfrmQuery::chooseField(const QString &name)
{
    m_field->setCurrentIndex(m_field->findData(name));
}

void TfrmQuery::chooseOperator(QueryOp op)
{
    m_op->setCurrentIndex(m_op->findData(int(op)));
}

void TfrmQuery::setValue(const QString &text)
{
    m_value->setText(text);
    filterValues(text);
}

void TfrmQuery::setJoinAnd(bool on)
{
    (on ? m_and : m_or)->setChecked(true);
}

// Builds the term from the current widgets. When the builder rejects it with a DbError, the
// message is shown, false is returned and the lists are not refreshed.
bool TfrmQuery::addCondition()
{
    const QueryField *f = currentField();
    if (!f)
        return false;
    QueryTerm t;
    t.field = *f;
    t.op = QueryOp(m_op->currentData().toInt());
    t.value = m_value->text();
    t.join = m_and->isChecked() ? QueryTerm::Join::And : QueryTerm::Join::Or;
    try {
        m_builder.add(t);
    } catch (const DbError &e) {
        m_ctx.prompter.message(Prompter::systemCaption(), e.message(), Prompter::Icon::Error);
        return false;
    }
    showConditions();
    return true;
}

// "本年" puts the current year into the value box and uses that text as the term value, with no
// from/to span. Every other choice keeps the choice text and gets its span from dateSpan() for the
// clock's today.
void TfrmQuery::chooseDate(const QString &choice)
{
    const QueryField *f = currentField();
    if (!f || !f->isDate())
        return;
    QueryTerm t;
    t.field = *f;
    t.join = m_and->isChecked() ? QueryTerm::Join::And : QueryTerm::Join::Or;
    if (choice == u"本年") {
        // The year goes into the value box and is added as a whole year.
        m_value->setText(QString::number(m_ctx.clock.today().year()));
        t.value = m_value->text();
    } else {
        t.value = choice;
        std::tie(t.from, t.to) = QueryBuilder::dateSpan(choice, m_ctx.clock.today());
    }
    m_builder.add(t);
    showConditions();
}

void TfrmQuery::clearConditions()
{
    m_builder.clear();
    showConditions();
}

// Checking and then unchecking "编辑" runs the toggled handler, so the text reaches the builder the
// same way a user edit does.
void TfrmQuery::setTypedExpression(const QString &text)
{
    m_edit->setChecked(true);
    m_expression->setPlainText(text);
    m_edit->setChecked(false);
}

// Both views are rebuilt from the builder, never edited in place.
void TfrmQuery::showConditions()
{
    m_conditions->clear();
    m_conditions->addItems(m_builder.sentences());
    m_expression->setPlainText(m_builder.expression());
}

// The item itself moves and gains an unchecked box; unchecked sorts ascending.
void TfrmQuery::moveToSort(int row)
{
    if (row < 0 || row >= m_sortFields->count())
        return;
    QListWidgetItem *item = m_sortFields->takeItem(row);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    m_sortList->addItem(item);
    m_sortList->setCurrentItem(item);
    updateSortButtons();
}

void TfrmQuery::moveBack(int row)
{
    if (row < 0 || row >= m_sortList->count())
        return;
    QListWidgetItem *item = m_sortList->takeItem(row);
    // Clearing the check-state data removes the checkbox from the item on the fields side.
    item->setData(Qt::CheckStateRole, QVariant());
    m_sortFields->addItem(item);
    m_sortFields->setCurrentItem(item);
    updateSortButtons();
}

// Up is disabled on the first row and Down on the last: with 3 items and row 2 current, only Up
// stays on.
void TfrmQuery::updateSortButtons()
{
    const int sortRow = m_sortList->currentRow();
    m_sortButtons[Back]->setEnabled(sortRow >= 0);
    m_sortButtons[ToSort]->setEnabled(m_sortFields->currentRow() >= 0);
    m_sortButtons[Up]->setEnabled(sortRow > 0);
    m_sortButtons[Down]->setEnabled(sortRow >= 0 && sortRow < m_sortList->count() - 1);
    m_sortButtons[AllToSort]->setEnabled(m_sortFields->count() > 0);
    m_sortButtons[AllBack]->setEnabled(m_sortList->count() > 0);
}

// Uses the first field whose stored name matches. moveToSort() appends, so the last sort item is
// the one just moved. An unknown or already moved field changes nothing.
void TfrmQuery::sortBy(const QString &field, bool descending)
{
    for (int i = 0; i < m_sortFields->count(); ++i) {
        if (m_sortFields->item(i)->data(Qt::UserRole).toString() == field) {
            moveToSort(i);
            m_sortList->item(m_sortList->count() - 1)->setCheckState(descending ? Qt::Checked : Qt::Unchecked);
            return;
        }
    }
}

// Text still being edited is taken first. Value text typed but never added becomes a term, and if
// that fails run() stops. Each sort pair holds the field name and whether it is descending. A
// false from the callback and a DbError end in the same message, whose second line may be empty.
bool TfrmQuery::run()
{
    if (m_edit->isChecked())
        m_builder.setTypedExpression(m_expression->toPlainText());
    // A condition set up but not added counts as added.
    if (m_builder.terms().isEmpty() && !m_builder.expressionTyped() && !m_value->text().isEmpty() && !addCondition())
        return false;
    QList<QPair<QString, bool>> sort;
    for (int i = 0; i < m_sortList->count(); ++i) {
        const QListWidgetItem *item = m_sortList->item(i);
        sort.append({item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked});
    }
    m_builder.setSort(sort);
    QString error;
    try {
        const Condition c = m_builder.condition(m_ctx.clock.today());
        if (m_apply(c, m_builder.orderBy(), &error))
            return true;
    } catch (const DbError &e) {
        error = e.message();
    }
    m_ctx.prompter.message(Prompter::systemCaption(), kQueryError + "\n" + error, Prompter::Icon::Error);
    return false;
}

QStringList TfrmQuery::values() const
{
    QStringList out;
    for (int i = 0; i < m_valueList->count(); ++i)
        out << m_valueList->item(i)->text();
    return out;
}

QStringList TfrmQuery::conditionList() const
{
    QStringList out;
    for (int i = 0; i < m_conditions->count(); ++i)
        out << m_conditions->item(i)->text();
    return out;
}

QString TfrmQuery::expressionText() const
{
    return m_expression->toPlainText();
}

void TfrmQuery::RunQueryBuilder(AppContext &ctx, RecordWindow &window, QWidget *parent)
{
    // A second press while the result shows goes back to the normal rows.
    if (window.showsQuery()) {
        QString error;
        // Empty condition and order return the window to its normal rows; the dialog is not
        // opened.
        if (!window.showQuery({}, {}, &error))
            ctx.prompter.error(error);
        return;
    }
    const RecordSource source = window.recordSource();
    if (!source.isValid())
        return;
    auto *host = dynamic_cast<QWidget *>(&window);
    TfrmQuery *dlg = host ? host->findChild<TfrmQuery *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // The builder is created only with a new dialog, so a reused dialog keeps the terms and sort
    // it had.
    if (!dlg) {
        try {
            // The builder's conditions narrow the window's standing rows, not a query shown before.
            QueryBuilder builder(ctx.db, source.table, source.rows, source.dictionary);
            RecordWindow *target = &window;
            // The callback holds a pointer to the window, and the dialog is parented to the
            // window's widget when there is one.
            dlg = new TfrmQuery(ctx, std::move(builder),
                                [target](const Condition &c, const QString &order, QString *error) {
                                    return target->showQuery(c, order, error);
                                },
                                host ? host : parent);
        } catch (const DbError &e) {
            ctx.prompter.error(e.message());
            return;
        }
    }
    dlg->exec();
}

} // namespace vek
