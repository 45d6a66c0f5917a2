/*
 * Edits the detail links of one resource through DetailLinkStore, using a form tab for one link, a
 * list tab for all links, navigation buttons and an OK button. m_links holds the links as last
 * loaded and m_row the one shown. m_new marks a link being entered that is not yet in m_links.
 * load() reloads from the store, clamps m_row, and refills the list and the form. Each save or
 * delete writes straight to the store and then reloads, and m_changed records that something was
 * written, which EditLinks() returns.
 */
#include "TfrmRelation.h"

#include "detail/DetailLinkStore.h"

#include "catalog/CatalogTables.h"
#include "platform/AppContext.h"
#include "platform/AppPaths.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"
#include "platform/VekError.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// The combo is editable, so a name that is not in the list can still be typed.
QComboBox *fieldBox(QWidget *parent, const QString &name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->addItems(items);
    return c;
}

// Stored field names may carry padding. They are shown trimmed, while fromControls() saves the
// combo text as it stands.
QString shownField(const QString &stored)
{
    return stored.trimmed();
}

} // namespace

TfrmRelation::TfrmRelation(AppContext &ctx, int resourceId, const QString &title, const QString &masterTable,
                           QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_resourceId(resourceId), m_title(title)
{
    setObjectName(QStringLiteral("TfrmRelation"));
    setWindowTitle(QStringLiteral("主子表关联定义"));
    QStringList masterFields, tables;
    try {
        // The master's fields come from masterTable, or from the window title when masterTable is
        // empty.
        for (const ColumnInfo &c : ctx.db.columns(masterTable.isEmpty() ? title : masterTable))
            masterFields << c.name;
        for (const QString &t : ctx.db.tableNames()) {
            // Catalog tables are left out of the list of detail tables.
            if (!IsCatalogTable(t))
                tables << t;
        }
    } catch (const VekError &) {
        // The lists stay empty: names can still be typed, and a file picked.
    }
    // A leading empty entry lets a master field be chosen as none.
    masterFields.prepend(QString());
    tables.sort();

    auto *root = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("relationTabs"));
    root->addWidget(m_tabs);

    auto *form = new QWidget(m_tabs);
    auto *grid = new QFormLayout(form);
    auto line = [&](const QString &name, bool readOnly) {
        auto *e = new QLineEdit(form);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    QLineEdit *window = line(QStringLiteral("edWindow"), true);
    window->setText(title);
    grid->addRow(QStringLiteral("窗体名称"), window);
    grid->addRow(QStringLiteral("主表关联项1"), fieldBox(form, QStringLiteral("cbMField1"), masterFields));
    grid->addRow(QStringLiteral("主表关联项2"), fieldBox(form, QStringLiteral("cbMField2"), masterFields));
    auto *tableRow = new QHBoxLayout;
    QComboBox *tableBox = fieldBox(form, QStringLiteral("cbSecondTable"), tables);
    tableBox->setCurrentIndex(-1);
    tableRow->addWidget(tableBox, 1);
    auto *pick = new QPushButton(QStringLiteral("..."), form);
    pick->setObjectName(QStringLiteral("btnPickFile"));
    pick->setFixedWidth(28);
    tableRow->addWidget(pick);
    grid->addRow(QStringLiteral("子表名称"), tableRow);
    grid->addRow(QStringLiteral("子表关联项1"), fieldBox(form, QStringLiteral("cbDField1"), {}));
    grid->addRow(QStringLiteral("子表关联项2"), fieldBox(form, QStringLiteral("cbDField2"), {}));
    grid->addRow(QStringLiteral("子表标题"), line(QStringLiteral("edDetailTitle"), false));
    // The number is read-only: insertRow() shows the next number from the store, and on save the
    // store's add() assigns the number.
    grid->addRow(QStringLiteral("子表编号"), line(QStringLiteral("edDetailId"), true));
    grid->addRow(QStringLiteral("条件"), line(QStringLiteral("edFilter"), false));
    grid->addRow(new QLabel(QStringLiteral("(注:相关联的数据项应具有相同的数据类型)"), form));
    m_tabs->addTab(form, QStringLiteral("关系定义"));

    m_list = new QTableWidget(m_tabs);
    m_list->setObjectName(QStringLiteral("relationList"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Eight columns, matching the eight cells fillList() writes for each link.
    m_list->setColumnCount(8);
    m_list->setHorizontalHeaderLabels({QStringLiteral("子表编号"), QStringLiteral("子表名称"), QStringLiteral("子表标题"),
                                       QStringLiteral("主表关联项1"), QStringLiteral("子表关联项1"),
                                       QStringLiteral("主表关联项2"), QStringLiteral("子表关联项2"), QStringLiteral("条件")});
    m_tabs->addTab(m_list, QStringLiteral("已定义关系"));

    auto *nav = new QHBoxLayout;
    // moveTo() clamps its target, so Prior on the first link and Next on the last leave the form
    // where it is.
    const struct {
        const char *name;
        const char *text;
        std::function<void()> run;
    } buttons[] = {
        {"btnFirst", "首条", [this] { moveTo(0); }},
        {"btnPrior", "上条", [this] { moveTo(m_row - 1); }},
        {"btnNext", "下条", [this] { moveTo(m_row + 1); }},
        {"btnLast", "末条", [this] { moveTo(rowCount() - 1); }},
        {"btnInsert", "新增", [this] { insertRow(); }},
        {"btnDelete", "删除", [this] { deleteRow(); }},
        {"btnPost", "保存", [this] { saveRow(); }},
        {"btnCancel", "取消", [this] { cancelRow(); }},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QString::fromLatin1(b.name));
        connect(button, &QPushButton::clicked, this, b.run);
        nav->addWidget(button);
    }
    root->addLayout(nav);
    auto *bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("relationStatus"));
    bottom->addWidget(m_status, 1);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    // OK first saves a link being entered and stays open if that save is refused. Edits to an
    // existing link are not saved by OK.
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        if (!m_new || saveRow())
            accept();
    });
    bottom->addWidget(box);
    root->addLayout(bottom);

    // Choosing or typing a table refreshes the detail field lists.
    connect(tableBox, &QComboBox::currentTextChanged, this, &TfrmRelation::fillDetailFields);
    connect(pick, &QPushButton::clicked, this, &TfrmRelation::pickFile);
    resize(520, 420);
    load();
}

QLineEdit *TfrmRelation::edit(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

QComboBox *TfrmRelation::combo(const QString &name) const
{
    return findChild<QComboBox *>(name);
}

void TfrmRelation::load()
{
    try {
        m_links = DetailLinkStore(m_ctx.db).links(m_resourceId);
    } catch (const VekError &e) {
        m_ctx.prompter.warning(e.message());
        m_links.clear();
    }
    m_new = false;
    // m_row is kept inside the reloaded list. For example, m_row 4 with 3 links becomes 2; with no
    // links min(…, -1) gives -1.
    m_row = std::min(std::max(m_row, 0), int(m_links.size()) - 1);
    fillList();
    showRow();
}

QString TfrmRelation::statusText() const
{
    return DetailLinkStore::statusText(m_title, int(m_links.size()));
}

void TfrmRelation::fillList()
{
    // setRowCount drops surplus rows, and setItem replaces each cell's item.
    m_list->setRowCount(int(m_links.size()));
    for (int r = 0; r < m_links.size(); ++r) {
        const DetailLink &l = m_links[r];
        const QStringList cells = {QString::number(l.detailId), l.table, l.title, shownField(l.masterField1),
                                   shownField(l.detailField1), shownField(l.masterField2), shownField(l.detailField2),
                                   l.filter};
        for (int c = 0; c < cells.size(); ++c)
            m_list->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_status->setText(statusText());
}

void TfrmRelation::showRow()
{
    // An m_row outside m_links (-1 while a new link is entered, or when there are no links) shows
    // an empty link.
    const DetailLink l = (m_row >= 0 && m_row < m_links.size()) ? m_links[m_row] : DetailLink{};
    combo("cbSecondTable")->setCurrentText(l.table);
    // The detail lists are filled for the link's table before the detail fields are set;
    // fillDetailFields keeps whatever text the combos already hold.
    fillDetailFields(l.table);
    combo("cbMField1")->setCurrentText(shownField(l.masterField1));
    combo("cbMField2")->setCurrentText(shownField(l.masterField2));
    combo("cbDField1")->setCurrentText(shownField(l.detailField1));
    combo("cbDField2")->setCurrentText(shownField(l.detailField2));
    edit("edDetailTitle")->setText(l.title);
    // A detail number of 0 or less shows as blank.
    edit("edDetailId")->setText(l.detailId > 0 ? QString::number(l.detailId) : QString());
    edit("edFilter")->setText(l.filter);
}

DetailLink TfrmRelation::fromControls() const
{
    DetailLink l;
    // detailId is not read from the form: add() assigns it, and saveRow() passes the existing
    // number to update().
    l.resourceId = m_resourceId;
    l.table = combo("cbSecondTable")->currentText().trimmed();
    l.title = edit("edDetailTitle")->text().trimmed();
    // Field names are kept untrimmed, unlike table, title and filter.
    l.masterField1 = combo("cbMField1")->currentText();
    l.detailField1 = combo("cbDField1")->currentText();
    l.masterField2 = combo("cbMField2")->currentText();
    l.detailField2 = combo("cbDField2")->currentText();
    l.filter = edit("edFilter")->text().trimmed();
    return l;
}

void TfrmRelation::fillDetailFields(const QString &table)
{
    QStringList fields{QString()};
    // A name that DetailLink::isFile() takes for a file gets no field list. So do an empty name
    // and a table whose columns cannot be read.
    if (!table.trimmed().isEmpty() && !DetailLink{0, 0, table}.isFile()) {
        try {
            for (const ColumnInfo &c : m_ctx.db.columns(table.trimmed()))
                fields << c.name;
        } catch (const VekError &) {
        }
    }
    for (const char *name : {"cbDField1", "cbDField2"}) {
        QComboBox *c = combo(QString::fromLatin1(name));
        // The typed text survives the list change, so switching tables does not blank the chosen
        // detail fields.
        const QString keep = c->currentText();
        c->clear();
        c->addItems(fields);
        c->setCurrentText(keep);
    }
}

void TfrmRelation::insertRow()
{
    if (m_new)
        return;
    // The limit is checked against the links loaded, before insert mode is entered.
    if (m_links.size() >= DetailLinkStore::kMaxLinks) {
        m_ctx.prompter.warning(DetailLinkStore::limitText());
        return;
    }
    m_new = true;
    // With m_row at -1, showRow() clears the form for the new link.
    m_row = -1;
    showRow();
    int next = 1;
    try {
        // The number shown falls back to 1 when the store cannot be asked.
        next = DetailLinkStore(m_ctx.db).nextDetailId(m_resourceId);
    } catch (const VekError &) {
    }
    edit("edDetailId")->setText(QString::number(next));
    m_tabs->setCurrentIndex(0);
    combo("cbSecondTable")->setFocus();
}

bool TfrmRelation::saveRow()
{
    // With no new link and no current link there is nothing to save. This counts as success, so OK
    // and navigation go on.
    if (!m_new && (m_row < 0 || m_row >= m_links.size()))
        return true;
    const DetailLink l = fromControls();
    const QString problem = DetailLinkStore::check(l);
    // check() returns why a link is not acceptable. The reason is told, focus goes to the table
    // box when the table is empty and to the title otherwise, and nothing is written.
    if (!problem.isEmpty()) {
        m_ctx.prompter.warning(problem);
        (l.table.isEmpty() ? static_cast<QWidget *>(combo("cbSecondTable")) : edit("edDetailTitle"))->setFocus();
        return false;
    }
    DetailLinkStore store(m_ctx.db);
    int detailId = 0;
    try {
        if (m_new) {
            // A new link takes the number add() returns; an existing link keeps its number.
            detailId = store.add(l).detailId;
        } else {
            detailId = m_links[m_row].detailId;
            store.update(detailId, l);
        }
    } catch (const VekError &e) {
        m_ctx.prompter.warning(e.message());
        return false;
    }
    m_changed = true;
    m_new = false;
    // load() resets m_new and may move m_row, so the saved link is found again by its number and
    // shown.
    load();
    for (int r = 0; r < m_links.size(); ++r) {
        if (m_links[r].detailId == detailId)
            m_row = r;
    }
    showRow();
    return true;
}

void TfrmRelation::cancelRow()
{
    // Unsaved form edits are dropped by reloading from the store.
    m_new = false;
    load();
}

void TfrmRelation::deleteRow()
{
    // A link still being entered is only abandoned, because nothing for it is in the store.
    if (m_new) {
        cancelRow();
        return;
    }
    if (m_row < 0 || m_row >= m_links.size()
        || !m_ctx.prompter.confirmDestructive(QStringLiteral("确定要删除这条数据吗?")))
        return;
    try {
        DetailLinkStore(m_ctx.db).remove(m_resourceId, m_links[m_row].detailId);
    } catch (const VekError &e) {
        m_ctx.prompter.warning(e.message());
        return;
    }
    m_changed = true;
    load();
}

void TfrmRelation::moveTo(int row)
{
    // Leaving a link being entered saves it first; if the save is refused, the form stays where it
    // is.
    if (m_new && !saveRow())
        return;
    if (m_links.isEmpty())
        return;
    // For example, with 3 links, moveTo(-1) shows row 0 and moveTo(5) shows row 2.
    m_row = std::clamp(row, 0, int(m_links.size()) - 1);
    showRow();
}

void TfrmRelation::pickFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("子表名称"), AppPaths::programDir(),
                                                      QStringLiteral("数据库文件(*.db *.dbf)"));
    if (file.isEmpty())
        return;
    const QDir program(AppPaths::programDir());
    // A file under the program directory is stored relative to it. A file outside it, whose
    // relative path starts with "..", keeps its full path.
    const QString relative = program.relativeFilePath(file);
    combo("cbSecondTable")->setCurrentText(relative.startsWith(QLatin1String("..")) ? file : relative);
}

bool TfrmRelation::EditLinks(AppContext &ctx, int resourceId, const QString &title, const QString &masterTable,
                             QWidget *parent)
{
    // Runs modally and reports whether any link was written, even when the dialog is closed
    // without OK.
    TfrmRelation dialog(ctx, resourceId, title, masterTable, parent);
    dialog.exec();
    return dialog.changed();
}

} // namespace vek
