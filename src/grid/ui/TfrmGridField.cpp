/*
 * Builds the custom-view dialog with two tabs. The first is an ordered, checkable field list
 * seeded from the resource's FieldList setting; the second is an editor for calculated columns
 * that works on m_calcs, a copy read from the settings. The two calculated-column lists run in
 * parallel, so row i in each is entry i of m_calcs. Both are rebuilt after every change, and the
 * group box edits one entry, with m_editing deciding whether confirm replaces it or appends.
 * Nothing reaches the settings until accept writes both tabs through ViewChoice::write.
 */
#include "TfrmGridField.h"

#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/ui/DialogButtons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

QPushButton *button(const QString &text, const char *name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TfrmGridField::TfrmGridField(IniFile &ini, Prompter &prompter, const QString &resourceTitle,
                             const QList<ViewChoice::Field> &fields, bool showCalculated, QWidget *parent)
    : QDialog(parent), m_ini(ini), m_prompter(prompter), m_title(resourceTitle)
{
    setWindowTitle(QStringLiteral("自定义视图"));
    m_tabs = new QTabWidget;

    // Fields, in the order they are shown.
    auto *fieldPage = new QWidget;
    auto *fieldLayout = new QVBoxLayout(fieldPage);
    fieldLayout->addWidget(new QLabel(QStringLiteral("按显示顺序排列")));
    auto *row = new QHBoxLayout;
    m_fields = new QListWidget;
    m_fields->setObjectName(QStringLiteral("fieldList"));
    // Each item keeps its field key under Qt::UserRole and shows the caption. items() reads both
    // back, together with the tick.
    for (const ViewChoice::Item &i : ViewChoice::items(ini.value(resourceTitle, "FieldList"), fields)) {
        auto *item = new QListWidgetItem(i.caption, m_fields);
        item->setData(Qt::UserRole, i.field);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i.ticked ? Qt::Checked : Qt::Unchecked);
    }
    row->addWidget(m_fields);
    auto *side = new QVBoxLayout;
    m_up = button(QStringLiteral("↑"), "upButton");
    m_down = button(QStringLiteral("↓"), "downButton");
    for (QPushButton *b : {m_up, m_down}) {
        b->setToolTip(QStringLiteral("交换优先次序"));
        side->addWidget(b);
    }
    side->addStretch();
    m_all = new QCheckBox(QStringLiteral("全部"));
    m_all->setObjectName(QStringLiteral("allBox"));
    m_all->setToolTip(QStringLiteral("全选"));
    side->addWidget(m_all);
    row->addLayout(side);
    fieldLayout->addLayout(row);
    m_tabs->addTab(fieldPage, QStringLiteral("字段列表"));
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    // Button states follow the current row. The call below runs once at start, when no row is
    // current, so both arrows begin disabled.
    connect(m_fields, &QListWidget::currentRowChanged, this, &TfrmGridField::updateMoveButtons);
    connect(m_all, &QCheckBox::toggled, this, &TfrmGridField::tickAll);
    updateMoveButtons();

    // Calculated columns: names and expressions side by side.
    auto *calcPage = new QWidget;
    auto *calcLayout = new QVBoxLayout(calcPage);
    calcLayout->addWidget(new QLabel(QStringLiteral("字段列表")));
    auto *lists = new QHBoxLayout;
    m_names = new QListWidget;
    m_names->setObjectName(QStringLiteral("calcNames"));
    m_expressions = new QListWidget;
    m_expressions->setObjectName(QStringLiteral("calcExpressions"));
    // The expressions list gets twice the width of the names list.
    lists->addWidget(m_names, 1);
    lists->addWidget(m_expressions, 2);
    calcLayout->addLayout(lists);
    m_group = new QGroupBox(QStringLiteral("字段定义"));
    m_group->setObjectName(QStringLiteral("calcGroup"));
    auto *form = new QFormLayout(m_group);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("calcName"));
    m_expression = new QLineEdit;
    m_expression->setObjectName(QStringLiteral("calcExpression"));
    form->addRow(QStringLiteral("名称"), m_name);
    form->addRow(QStringLiteral("表达式"), m_expression);
    calcLayout->addWidget(m_group);
    auto *calcButtons = new QHBoxLayout;
    m_add = button(QStringLiteral("添加"), "addButton");
    m_confirm = button(QStringLiteral("确认"), "confirmButton");
    m_delete = button(QStringLiteral("删除"), "deleteButton");
    calcButtons->addWidget(m_add);
    calcButtons->addWidget(m_confirm);
    calcButtons->addWidget(m_delete);
    calcButtons->addStretch();
    calcLayout->addLayout(calcButtons);
    const int calcTab = m_tabs->addTab(calcPage, QStringLiteral("计算字段"));
    // A hidden tab is still built and filled, so accept writes the calculated columns back
    // unchanged.
    m_tabs->setTabVisible(calcTab, showCalculated);
    connect(m_add, &QPushButton::clicked, this, &TfrmGridField::startAdding);
    connect(m_confirm, &QPushButton::clicked, this, &TfrmGridField::confirmEntry);
    connect(m_delete, &QPushButton::clicked, this, &TfrmGridField::deleteEntry);
    // A click in either list opens the same row, because the two lists are kept parallel.
    connect(m_names, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { showEntry(m_names->row(i)); });
    connect(m_expressions, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *i) { showEntry(m_expressions->row(i)); });
    m_calcs = ViewChoice::readCalcs(ini, resourceTitle);
    // The lists are filled before hideGroup runs, because hideGroup enables "添加" from the size of
    // m_calcs.
    refillCalcLists();
    hideGroup();

    const DialogButtons buttons = OkCancelButtons(QStringLiteral("确定"));
    connect(buttons.box, &QDialogButtonBox::accepted, this, &TfrmGridField::accept);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons.box);
    resize(420, 400);
}

QList<ViewChoice::Item> TfrmGridField::items() const
{
    QList<ViewChoice::Item> out;
    for (int r = 0; r < m_fields->count(); ++r) {
        const QListWidgetItem *i = m_fields->item(r);
        out.append({i->data(Qt::UserRole).toString(), i->text(), i->checkState() == Qt::Checked});
    }
    return out;
}

void TfrmGridField::accept()
{
    // A settings file that cannot be written loses the choice for the next opening only.
    ViewChoice::write(m_ini, m_title, items(), m_calcs);
    QDialog::accept();
}

void TfrmGridField::moveSelected(int step)
{
    // Example with 5 items: row 4 and step +1 gives to = 5, which is not below the count, so
    // nothing moves. Row 2 and step -1 moves the item to row 1, and setting the current row there
    // fires currentRowChanged, which updates the arrows.
    const int from = m_fields->currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= m_fields->count())
        return;
    QListWidgetItem *item = m_fields->takeItem(from);
    m_fields->insertItem(to, item);
    m_fields->setCurrentRow(to);
}

void TfrmGridField::updateMoveButtons()
{
    const int row = m_fields->currentRow();
    m_up->setEnabled(row > 0);
    // With 3 items, "↓" is enabled on rows 0 and 1 and disabled on row 2 or when no row is current
    // (-1).
    m_down->setEnabled(row >= 0 && row < m_fields->count() - 1);
}

void TfrmGridField::tickAll(bool on)
{
    for (int r = 0; r < m_fields->count(); ++r)
        m_fields->item(r)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_all->setToolTip(on ? QStringLiteral("全清") : QStringLiteral("全选"));
}

void TfrmGridField::refillCalcLists()
{
    // Both lists are cleared and refilled together from m_calcs, so their rows stay aligned with
    // its entries.
    m_names->clear();
    m_expressions->clear();
    for (const CalcDef &c : m_calcs) {
        m_names->addItem(c.caption);
        m_expressions->addItem(c.expression);
    }
}

void TfrmGridField::hideGroup()
{
    m_group->setVisible(false);
    m_confirm->setEnabled(false);
    // At most eleven: the grid reads no more.
    m_add->setEnabled(m_calcs.size() < MaxCalcColumns);
}

void TfrmGridField::startAdding()
{
    // m_editing = -1 tells confirmEntry to append. "添加" stays disabled until a confirm or a delete
    // hides the group again.
    m_editing = -1;
    m_name->clear();
    m_expression->clear();
    m_group->setVisible(true);
    m_confirm->setEnabled(true);
    m_add->setEnabled(false);
    m_name->setFocus();
}

void TfrmGridField::showEntry(int row)
{
    if (row < 0 || row >= m_calcs.size())
        return;
    // The row is kept so that confirm replaces this entry. Both lists select it, and this lets
    // deleteEntry, which reads the names list, act on a row clicked in the expressions list.
    m_editing = row;
    m_names->setCurrentRow(row);
    m_expressions->setCurrentRow(row);
    m_name->setText(m_calcs.at(row).caption);
    m_expression->setText(m_calcs.at(row).expression);
    m_group->setVisible(true);
    m_confirm->setEnabled(true);
}

void TfrmGridField::confirmEntry()
{
    const QString name = m_name->text().trimmed();
    const QString expression = m_expression->text().trimmed();
    // A blank name or expression is ignored without a message, and the group stays open.
    if (name.isEmpty() || expression.isEmpty())
        return;
    // The check gets the current entries, the new name and m_editing. Any non-empty text it
    // returns is shown as a warning, and m_calcs is left as it was.
    const QString problem = ViewChoice::nameProblem(m_calcs, name, m_editing);
    if (!problem.isEmpty()) {
        m_prompter.message(Prompter::systemCaption(), problem, Prompter::Icon::Warning);
        m_name->setFocus();
        return;
    }
    if (m_editing >= 0)
        m_calcs[m_editing] = {name, expression};
    else
        m_calcs.append({name, expression});
    refillCalcLists();
    hideGroup();
}

void TfrmGridField::deleteEntry()
{
    // The row comes from the names list, which showEntry keeps in step with the expressions list.
    const int row = m_names->currentRow();
    if (row < 0 || row >= m_calcs.size())
        return;
    m_calcs.removeAt(row);
    refillCalcLists();
    // After a removal the count may drop below the limit, and hideGroup then enables "添加" again.
    hideGroup();
}

} // namespace vek
