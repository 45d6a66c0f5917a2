/*
 * Runs a modal wizard that gathers what a new data window or grid needs: its name, source table
 * and chosen fields, then margins, options, page fields and page titles. The four pages live in
 * one stacked widget, all built by the constructor, and showPage uses the Page value directly as
 * the stack index, so the order they are added must follow the Page values. confirm checks page
 * one and, for grid use, accepts there; otherwise next and back walk through Settings, the
 * optional PageFields page and Finish, where finish checks again before accepting. result() is
 * rebuilt from the widgets on every call, and run reads it after exec returns.
 */
#include "TfrmNewModal.h"

#include "catalog/CatalogTables.h"
#include "catalog/ResourceCreation.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"
#include "platform/ui/DialogButton.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

namespace vek {

namespace {

// Every list gets a Latin-1 object name so it can be found by name like the other widgets here.
QListWidget *list(const char *name, QWidget *parent)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A list under its caption, taking its share of into.
QListWidget *titledList(const QString &caption, const char *name, QWidget *parent, QBoxLayout *into)
{
    auto *column = new QVBoxLayout;
    column->addWidget(new QLabel(caption, parent));
    QListWidget *l = list(name, parent);
    column->addWidget(l);
    // Stretch 1 lets each titled list take an equal share of spare width, while the button column
    // between two lists, added with no stretch, keeps its natural width.
    into->addLayout(column, 1);
    return l;
}

// Returns the item texts in their current row order; an empty list gives an empty QStringList.
QStringList itemsOf(const QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

} // namespace

TfrmNewModal::TfrmNewModal(AppContext &ctx, WizardUse use, ImportTables import, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_use(use), m_import(std::move(import))
{
    setObjectName(QStringLiteral("TfrmNewModal"));
    setModal(true);
    auto *root = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    // Adding the pages in this order is what gives NameAndTable, Settings, PageFields and Finish
    // their stack indexes.
    m_pages->addWidget(buildNamePage());
    m_pages->addWidget(buildSettingsPage());
    m_pages->addWidget(buildPageFieldPage());
    m_pages->addWidget(buildFinishPage());
    root->addWidget(m_pages, 1);
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusBar"));
    m_countStatus = new QLabel(status);
    m_countStatus->setObjectName(QStringLiteral("countStatus"));
    m_titleStatus = new QLabel(status);
    m_titleStatus->setObjectName(QStringLiteral("titleStatus"));
    status->addWidget(m_countStatus, 1);
    status->addWidget(m_titleStatus, 1);
    root->addWidget(status);
    // fillTables and showStatus both read widgets that the page builders create, so they have to
    // run after them.
    fillTables();
    showPage(NameAndTable, WizardChoices::caption(use));
    // The field lists stay hidden until chooseTable loads a table's columns.
    m_fieldArea->hide();
    showStatus();
    resize(460, 214);
}

// MatchFixedString makes the preselection an exact, case-insensitive match. A name that is not
// found leaves nothing selected and gives no error. On a match the columns are loaded just as if
// the item had been clicked. result() is read while dlg still exists, after exec has returned
// Accepted.
std::optional<WizardResult> TfrmNewModal::run(AppContext &ctx, WizardUse use, ImportTables import, QWidget *parent,
                                              const QString &table)
{
    TfrmNewModal dlg(ctx, use, std::move(import), parent);
    if (!table.isEmpty()) {
        const QList<QListWidgetItem *> found = dlg.m_tables->findItems(table, Qt::MatchFixedString);
        if (!found.isEmpty()) {
            dlg.m_tables->setCurrentItem(found.first());
            dlg.chooseTable(found.first()->text());
        }
    }
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.result();
}

QWidget *TfrmNewModal::buildNamePage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    // Grid use changes only the caption of the name row.
    const bool grid = m_use == WizardUse::Grid;
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("nameBox"));
    // A hint, never a value: it cannot end up as the title.
    m_name->setPlaceholderText(WizardChoices::nameHint());
    form->addRow(grid ? QStringLiteral("表格名称") : QStringLiteral("窗体名称(&D)"), m_name);
    m_tables = list("tableList", page);
    m_tables->setMaximumHeight(110);
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(m_tables, 1);
    auto *importButton = DialogButton(QStringLiteral("选择数据表"), "importButton", page);
    // The server mode has no file tables to bring in from here.
    importButton->setVisible(!m_ctx.sqlServerSwitch && bool(m_import));
    tableRow->addWidget(importButton, 0, Qt::AlignTop);
    form->addRow(QStringLiteral("表 名 称(&T)"), tableRow);
    v->addLayout(form);
    connect(m_name, &QLineEdit::textChanged, this, &TfrmNewModal::showStatus);
    // A click and an activation both reload the table, so picking the same table again empties the
    // chosen list.
    connect(m_tables, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { chooseTable(i->text()); });
    connect(m_tables, &QListWidget::itemActivated, this, [this](QListWidgetItem *i) { chooseTable(i->text()); });
    connect(importButton, &QPushButton::clicked, this, [this] {
        m_import(this);
        // fillTables clears the list, so the highlight is lost, but m_table and both field lists
        // keep what they held.
        fillTables();
    });

    m_fieldArea = new QWidget(page);
    auto *fields = new QHBoxLayout(m_fieldArea);
    fields->setContentsMargins(0, 0, 0, 0);
    m_availableList = titledList(QStringLiteral("可用字段："), "availableFields", m_fieldArea, fields);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    // toChosen sets the direction and all chooses between the whole list and only the current
    // item.
    const struct {
        const char *text, *name;
        bool toChosen, all;
    } buttons[] = {{">>", "addAll", true, true}, {">", "addOne", true, false}, {"<", "removeOne", false, false},
                   {"<<", "removeAll", false, true}};
    for (const auto &b : buttons) {
        QPushButton *p = DialogButton(QString::fromLatin1(b.text), b.name, m_fieldArea);
        // These are copied into plain locals so that each lambda captures values; the buttons
        // array only lasts while the page is being built.
        const bool toChosen = b.toChosen, all = b.all;
        connect(p, &QPushButton::clicked, this, [this, toChosen, all] { moveFields(toChosen, all); });
        moves->addWidget(p);
    }
    moves->addStretch();
    fields->addLayout(moves);
    m_chosenList = titledList(QStringLiteral("选定字段："), "chosenFields", m_fieldArea, fields);
    connect(m_availableList, &QListWidget::itemDoubleClicked, this, [this] { moveFields(true, false); });
    connect(m_chosenList, &QListWidget::itemDoubleClicked, this, [this] { moveFields(false, false); });
    v->addWidget(m_fieldArea, 1);

    auto *row = new QHBoxLayout;
    row->addStretch();
    QPushButton *ok = DialogButton(QStringLiteral("确定"), "okButton", page);
    QPushButton *cancel = DialogButton(QStringLiteral("取消"), "cancelButton", page);
    row->addWidget(ok);
    row->addWidget(cancel);
    v->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TfrmNewModal::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

QWidget *TfrmNewModal::buildSettingsPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    m_left = new QSpinBox(page);
    m_left->setObjectName(QStringLiteral("leftMargin"));
    m_left->setRange(WizardChoices::kMinLeft, WizardChoices::kMaxLeft);
    // QSpinBox clamps setValue to the range set just above, so these defaults take effect only if
    // they fall inside the WizardChoices limits.
    m_left->setValue(160);
    m_top = new QSpinBox(page);
    m_top->setObjectName(QStringLiteral("topMargin"));
    m_top->setRange(WizardChoices::kMinTop, WizardChoices::kMaxTop);
    m_top->setValue(90);
    m_description = new QLineEdit(page);
    m_description->setObjectName(QStringLiteral("description"));
    form->addRow(QStringLiteral("左边距"), m_left);
    form->addRow(QStringLiteral("顶边距"), m_top);
    form->addRow(QStringLiteral("窗体说明"), m_description);
    v->addLayout(form);
    auto check = [page](const QString &text, const char *name) {
        auto *c = new QCheckBox(text, page);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto *pages = new QHBoxLayout;
    m_multiPage = check(QStringLiteral("建立多页窗体(&C)"), "multiPage");
    m_pageCount = new QSpinBox(page);
    m_pageCount->setObjectName(QStringLiteral("pageCount"));
    m_pageCount->setRange(1, WizardChoices::kMaxPages);
    m_pageCount->setValue(1);
    m_pageCount->setToolTip(QStringLiteral("最大分页数为10"));
    m_pageCount->setEnabled(false);
    // Unchecking only disables the box and keeps its value; next falls back to one page while the
    // box is unchecked.
    connect(m_multiPage, &QCheckBox::toggled, m_pageCount, &QWidget::setEnabled);
    pages->addWidget(m_multiPage);
    pages->addWidget(m_pageCount);
    pages->addStretch();
    v->addLayout(pages);
    m_shortCut = check(QStringLiteral("定义数据字段快捷方式(&D)"), "shortCut");
    m_shared = check(QStringLiteral("共享数据窗体(&S)"), "shared");
    v->addWidget(m_shortCut);
    v->addWidget(m_shared);
    auto *style = new QGroupBox(QStringLiteral("窗体风格"), page);
    auto *styleRow = new QHBoxLayout(style);
    auto *vertical = new QRadioButton(QStringLiteral("垂直"), style);
    vertical->setObjectName(QStringLiteral("styleVertical"));
    // Vertical is the default. result() reads only m_horizontal, so this button needs no member.
    vertical->setChecked(true);
    m_horizontal = new QRadioButton(QStringLiteral("水平"), style);
    m_horizontal->setObjectName(QStringLiteral("styleHorizontal"));
    styleRow->addWidget(vertical);
    styleRow->addWidget(m_horizontal);
    v->addWidget(style);
    m_companion = check(QStringLiteral("同时建立数据表格"), "companionGrid");
    v->addWidget(m_companion);
    v->addStretch();
    addStepButtons(v, page, "backButton", QStringLiteral("下一步(&N)>"), "nextButton", &TfrmNewModal::next, "cancelSettings");
    return page;
}

QWidget *TfrmNewModal::buildPageFieldPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *lists = new QHBoxLayout;
    m_pageSource = titledList(QStringLiteral("可选字段"), "pageSource", page, lists);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    QPushButton *add = DialogButton(QStringLiteral(">"), "addPageField", page);
    QPushButton *remove = DialogButton(QStringLiteral("<"), "removePageField", page);
    moves->addWidget(add);
    moves->addWidget(remove);
    moves->addStretch();
    lists->addLayout(moves);
    m_pageFieldList = titledList(QStringLiteral("分页字段 "), "pageFields", page, lists);
    v->addLayout(lists, 1);
    connect(add, &QPushButton::clicked, this, [this] { movePageField(true); });
    connect(remove, &QPushButton::clicked, this, [this] { movePageField(false); });
    addStepButtons(v, page, "backFromPageFields", QStringLiteral("下一步(&N)>"), "nextFromPageFields", &TfrmNewModal::next, "cancelPageFields");
    return page;
}

QWidget *TfrmNewModal::buildFinishPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *boxes = new QWidget(page);
    // The boxes are placed with fixed geometry rather than a layout, so the minimum height comes
    // from the bottom of the last box plus 10 to make sure every box fits.
    boxes->setMinimumSize(340, WizardChoices::pageBoxRect(WizardChoices::kMaxPages).bottom() + 10);
    for (int n = 1; n <= WizardChoices::kMaxPages; ++n) {
        auto *label = new QLabel(WizardChoices::pageLabelText(n), boxes);
        label->setGeometry(WizardChoices::pageLabelRect(n));
        auto *box = new QLineEdit(boxes);
        box->setObjectName(QStringLiteral("pageTitle%1").arg(n));
        box->setPlaceholderText(WizardChoices::pageBoxHint(n));
        box->setGeometry(WizardChoices::pageBoxRect(n));
        // The buddy lets the label's mnemonic move focus to its box.
        label->setBuddy(box);
        // Index n-1 of both lists holds page n; next and result() rely on this pairing.
        m_pageLabels << label;
        m_pageTitles << box;
    }
    v->addWidget(boxes, 1);
    addStepButtons(v, page, "backFromFinish", QStringLiteral("完成"), "finishButton", &TfrmNewModal::finish, "cancelFinish");
    return page;
}

// forward is a member pointer, so the Settings and page-field pages can step with next and the
// last page with finish; back and cancel behave the same on every page.
void TfrmNewModal::addStepButtons(QVBoxLayout *into, QWidget *page, const char *backName, const QString &forwardText,
                                  const char *forwardName, void (TfrmNewModal::*forward)(), const char *cancelName)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    QPushButton *back = DialogButton(QStringLiteral("<上一步(&B)"), backName, page);
    QPushButton *ahead = DialogButton(forwardText, forwardName, page);
    QPushButton *cancel = DialogButton(QStringLiteral("取消"), cancelName, page);
    row->addWidget(back);
    row->addWidget(ahead);
    row->addWidget(cancel);
    into->addLayout(row);
    connect(back, &QPushButton::clicked, this, &TfrmNewModal::back);
    connect(ahead, &QPushButton::clicked, this, forward);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmNewModal::fillTables()
{
    // The list is cleared first, so a failed read leaves it empty after the error prompt.
    m_tables->clear();
    try {
        for (const QString &t : m_ctx.db.tableNames()) {
            if (!IsCatalogTable(t))
                m_tables->addItem(t);
        }
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
}

void TfrmNewModal::showPage(Page page, const QString &caption)
{
    m_pages->setCurrentIndex(page);
    setWindowTitle(caption);
}

int TfrmNewModal::page() const
{
    return m_pages->currentIndex();
}

// Runs on every keystroke in the name box and after each field move, so both status texts stay
// current.
void TfrmNewModal::showStatus()
{
    m_countStatus->setText(WizardChoices::fieldCountText(m_chosenList->count()));
    m_titleStatus->setText(WizardChoices::titleText(m_name->text()));
}

// If reading the columns fails, the method returns before m_table or any list changes, so the
// previous table's fields remain. A name the user typed is kept, and only a blank one takes the
// table name. m_available keeps the table's column order for moveFields and result(). The height
// grows to at least 437 but never shrinks.
void TfrmNewModal::chooseTable(const QString &table)
{
    ColumnList columns;
    try {
        columns = m_ctx.db.columns(table);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    m_table = table;
    if (m_name->text().trimmed().isEmpty())
        m_name->setText(table);
    m_available = WizardChoices::availableFields(columns);
    m_availableList->clear();
    m_availableList->addItems(m_available);
    m_chosenList->clear();
    m_fieldArea->show();
    resize(width(), std::max(height(), 437));
    showStatus();
}

void TfrmNewModal::moveFields(bool toChosen, bool all)
{
    QListWidget *from = toChosen ? m_availableList : m_chosenList;
    QListWidget *to = toChosen ? m_chosenList : m_availableList;
    // Items are collected first and taken afterwards, because taking rows inside an index loop
    // would shift the rows still to be visited. With all false and no current item, nothing moves.
    QList<QListWidgetItem *> items;
    if (all) {
        for (int i = 0; i < from->count(); ++i)
            items << from->item(i);
    } else if (from->currentItem()) {
        items << from->currentItem();
    }
    for (QListWidgetItem *item : items)
        to->addItem(from->takeItem(from->row(item)));
    // For example, with m_available as A,B,C: moving C and then A to the chosen list leaves B
    // available. Moving A back appends it as B,A, and this rebuild gives A,B. The chosen list
    // keeps its click order.
    if (!toChosen) {
        // Back in the table's own order.
        const QStringList back = itemsOf(m_availableList);
        m_availableList->clear();
        for (const QString &f : m_available) {
            if (back.contains(f))
                m_availableList->addItem(f);
        }
    }
    showStatus();
}

void TfrmNewModal::movePageField(bool toPages)
{
    QListWidget *from = toPages ? m_pageSource : m_pageFieldList;
    QListWidget *to = toPages ? m_pageFieldList : m_pageSource;
    QListWidgetItem *item = from->currentItem();
    // Only adding is limited, by canAddPageField on the current count; removing is always allowed.
    // A removed field goes to the end of the source list and is not put back in order.
    if (!item || (toPages && !WizardChoices::canAddPageField(m_pageFieldList->count())))
        return;
    to->addItem(from->takeItem(from->row(item)));
    pageFieldsChanged();
}

void TfrmNewModal::pageFieldsChanged()
{
    const int n = m_pageFieldList->count();
    // The minimum never drops below 1. setMinimum may clamp the current value first, and setValue
    // then replaces it with pageCountFor(n).
    m_pageCount->setMinimum(std::max(1, WizardChoices::pageCountMinimum(n)));
    m_pageCount->setValue(WizardChoices::pageCountFor(n));
}

WizardResult TfrmNewModal::result() const
{
    WizardResult r;
    r.title = m_name->text();
    r.table = m_table;
    r.fields = itemsOf(m_chosenList);
    r.description = m_description->text();
    r.shared = m_shared->isChecked();
    r.leftMargin = m_left->value();
    r.topMargin = m_top->value();
    r.style = m_horizontal->isChecked() ? 1 : 0;
    r.shortCut = m_shortCut->isChecked();
    r.companionGrid = m_companion->isChecked();
    r.multiPage = m_multiPage->isChecked();
    r.pageCount = m_pageCount->value();
    r.pageFields = itemsOf(m_pageFieldList);
    // Captions come only from the first pageCount boxes, capped by how many boxes there are.
    for (int n = 0; n < r.pageCount && n < m_pageTitles.size(); ++n)
        r.pageCaptions << m_pageTitles[n]->text();
    WizardChoices::settle(r, m_available);
    // Applied after settle, so grid use ends with no companion grid whatever settle set.
    if (m_use == WizardUse::Grid)
        r.companionGrid = false;
    return r;
}

bool TfrmNewModal::validate()
{
    WizardResult r = result();
    std::optional<QString> message;
    try {
        // The creation object is built inside the try, so database errors from its constructor are
        // reported too. The current window title is passed along, and it depends on which page is
        // showing.
        ResourceCreation creation(m_ctx);
        message = WizardChoices::validate(r, m_use, windowTitle(),
                                          [&creation](const QString &t, ResourceKind k) { return creation.exists(t, k); });
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    if (message) {
        m_ctx.prompter.warning(*message);
        return false;
    }
    // A blank description box takes the description from result(), so later pages and the next
    // check show it.
    if (m_description->text().trimmed().isEmpty())
        m_description->setText(r.description);
    return true;
}

void TfrmNewModal::confirm()
{
    if (!validate())
        return;
    // A grid needs none of the later pages and is accepted right after the first check.
    if (m_use == WizardUse::Grid) {
        accept();
        return;
    }
    showPage(Settings, windowTitle());
    resize(width(), 363);
}

void TfrmNewModal::next()
{
    // Page fields that are still in the source keep their place on the chosen side, in source
    // order. The page count is worked out again only when some were dropped. For example, if X and
    // Y were kept and Y is no longer chosen, one field remains and pageFieldsChanged runs;
    // otherwise the user's count stays.
    if (page() == Settings && m_multiPage->isChecked()) {
        // The page fields come from the fields the form shows; ones no longer shown go.
        const QStringList source = WizardChoices::pageFieldSource(itemsOf(m_chosenList), m_available);
        const QStringList kept = itemsOf(m_pageFieldList);
        m_pageFieldList->clear();
        m_pageSource->clear();
        for (const QString &f : source)
            (kept.contains(f) ? m_pageFieldList : m_pageSource)->addItem(f);
        if (m_pageFieldList->count() != kept.size())
            pageFieldsChanged();
        showPage(PageFields, QStringLiteral("设置分页字段"));
        return;
    }
    const int count = m_multiPage->isChecked() ? m_pageCount->value() : 1;
    // A name that matches the hint after trimming counts as no title.
    const QString title = m_name->text().trimmed() == WizardChoices::nameHint() ? QString() : m_name->text();
    for (int n = 1; n <= WizardChoices::kMaxPages; ++n) {
        const bool shown = n <= count;
        m_pageLabels[n - 1]->setVisible(shown);
        m_pageTitles[n - 1]->setVisible(shown);
        // Each visit to Finish resets every title box, so text edited there is lost after going
        // back and forward again.
        m_pageTitles[n - 1]->setText(WizardChoices::initialPageTitle(title, n));
    }
    showPage(Finish, WizardChoices::finishCaption(count));
}

void TfrmNewModal::back()
{
    switch (page()) {
    case Settings:
        showPage(NameAndTable, QStringLiteral("创建新的数据窗体"));
        break;
    case PageFields:
        showPage(Settings, windowTitle());
        break;
    case Finish:
        // Mirrors next, which reaches Finish through PageFields only when the multi-page box is
        // checked.
        if (m_multiPage->isChecked())
            showPage(PageFields, QStringLiteral("设置分页字段"));
        else
            showPage(Settings, windowTitle());
        break;
    default:
        break;
    }
}

void TfrmNewModal::finish()
{
    // Checks again because the Settings page may have changed things since confirm; on failure the
    // dialog stays open on Finish.
    if (validate())
        accept();
}

} // namespace vek
