// The dictionary window's row commands: the navigator, a new row, a row's deletion and
// the save of the editing area.

#include "TfrmDict.h"

#include "dictionary/DictionarySets.h"
#include "grid/GridTableModel.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>

namespace vek {

namespace {

// A NULL becomes an empty string and any other value its trimmed text, so NULL and '' compare
// equal in writeRow.
QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

// Previous and next step from m_row, the row shown in the editing area. moveTo ignores any step
// past either end.
QWidget *TfrmDict::buildNavigator()
{
    auto *nav = new QToolBar(this);
    nav->setObjectName(QStringLiteral("navigator"));
    auto add = [&](const char *name, const char *text, auto slot) {
        QAction *a = nav->addAction(QString::fromUtf8(text), this, slot);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(QString::fromUtf8(text));
    };
    add("navFirst", "第一条", [this] { moveTo(0); });
    add("navPrior", "上一条", [this] { moveTo(m_row - 1); });
    add("navNext", "下一条", [this] { moveTo(m_row + 1); });
    // On an empty set this asks for row -1, which moveTo ignores.
    add("navLast", "最后一条", [this] { moveTo(m_model->rowCount() - 1); });
    add("navInsert", "增加", [this] { insertRow(); });
    add("navDelete", "删除", [this] { deleteRow(); });
    add("navEdit", "修改", [this] { m_texts.value(QStringLiteral("Cfield"))->setFocus(); });
    add("navPost", "确认", [this] { saveRow(); });
    add("navCancel", "取消", [this] { cancelRow(); });
    return nav;
}

// Rows outside the model, for example -1 from Previous on the first row, are ignored. Otherwise
// the grid's current cell moves to the EField column of that row.
void TfrmDict::moveTo(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_grid->setCurrentIndex(m_model->index(row, m_model->records().columnIndex(QStringLiteral("EField"))));
}

void TfrmDict::setNameEditable(bool on)
{
    QLineEdit *name = m_texts.value(QStringLiteral("EField"));
    name->setReadOnly(!on);
    name->setToolTip(on ? QStringLiteral("新的公有属性") : QStringLiteral("只要当添加新的公有属性时，字段名称可以被定义"));
}

// showRow(-1) clears every widget and resets m_inserting, so the flag must be set after it. With
// m_loaded empty, writeRow writes every value of the new row.
void TfrmDict::insertRow()
{
    showRow(-1);
    m_loaded.clear();
    m_inserting = true;
    // A new row starts as a free list; the flags a new field should not inherit are clear.
    showRangeKind(1);
    for (QCheckBox *c : std::as_const(m_flags))
        c->setChecked(false);
    setNameEditable(true);
    m_texts.value(QStringLiteral("EField"))->setFocus();
}

// The area is reloaded from the grid's current row, which also ends an insertion. With no current
// row (-1), the area is cleared.
void TfrmDict::cancelRow()
{
    showRow(m_grid->currentIndex().row());
}

// During an insertion nothing is stored yet, so a delete only drops the typed row. An m_row below
// zero means no row is shown, and nothing is deleted.
void TfrmDict::deleteRow()
{
    if (m_inserting) {
        cancelRow();
        return;
    }
    if (m_row < 0 || !m_ctx.prompter.confirmDestructive(QStringLiteral("确定要删除这条数据吗?")))
        return;
    const int row = m_row;
    try {
        RecordSet &rs = m_model->records();
        rs.seek(row);
        rs.remove();
        reopen(row);
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
    }
}

// The order matters. First come the focus-out checks, then the values are gathered by column name,
// the name is checked, the table source is checked only for kind 0, and the row is written.
// Finally the cached rows are dropped and showRow reloads the current row, so m_loaded matches
// what is stored.
bool TfrmDict::saveRow()
{
    if ((m_row < 0 && !m_inserting) || !checkDefault() || !checkRange())
        return false;
    const int kind = m_rangeKind->checkedId();
    QHash<QString, QVariant> now;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        if (it.key() != QLatin1String("EField") || !it.value()->isReadOnly())
            now.insert(it.key(), it.value()->text().trimmed());
    // An empty name is refused only when the name was collected, which means it was editable.
    if (now.contains(QStringLiteral("EField")) && now.value(QStringLiteral("EField")).toString().isEmpty()) {
        m_ctx.prompter.error(QStringLiteral("字段名称不能为空。"));
        return false;
    }
    for (auto it = m_flags.cbegin(); it != m_flags.cend(); ++it)
        now.insert(it.key(), it.value()->isChecked());
    now.insert(QStringLiteral("IsDefine"), kind);
    now.insert(QStringLiteral("Range"), m_range->toPlainText());
    // When the kind is not 0, FromTable keeps the loaded value (under its lower-cased key), so
    // choosing the custom list does not wipe the stored table. The other source fields are taken
    // from the widgets whatever the kind.
    now.insert(QStringLiteral("FromTable"), kind == 0 ? m_fromTable->currentText().trimmed() : textOf(m_loaded.value("fromtable")));
    now.insert(QStringLiteral("FromFieldName"), m_fromField->currentText().trimmed());
    now.insert(QStringLiteral("childField"), m_childField->currentText().trimmed());
    now.insert(QStringLiteral("FromTableSQL"), m_statement->toPlainText().trimmed());
    now.insert(QStringLiteral("DisplayFormat"), m_format->currentText().trimmed());
    now.insert(QStringLiteral("Digit"), m_digit->currentText());
    if (kind == 0) {
        const auto error = DictionarySets(m_ctx.db, m_ctx.user)
                               .lookupError(now.value("FromTable").toString(), now.value("FromFieldName").toString(),
                                            now.value("childField").toString(), now.value("FromTableSQL").toString());
        if (error) {
            m_ctx.prompter.error(*error);
            return false;
        }
    }
    if (!writeRow(now))
        return false;
    // The row cache is dropped so the grid repaints with the values just written.
    m_model->records().forgetRows();
    m_grid->viewport()->update();
    showRow(m_grid->currentIndex().row());
    return true;
}

// An insert sets TableName from the shown set, and an edit seeks m_row. Each value is compared
// with m_loaded: booleans by truth, everything else by trimmed text. Columns the record set lacks
// are skipped. For example, a Minvalue loaded as NULL and left blank is not written, while a
// Minvalue changed from "5" to blank is written as NULL.
bool TfrmDict::writeRow(const QHash<QString, QVariant> &now)
{
    RecordSet &rs = m_model->records();
    const bool inserting = m_inserting;
    try {
        if (inserting) {
            rs.insert();
            // A row added while a resource is shown belongs to it; otherwise it is public.
            const bool title = m_set != DictionarySets::allRows() && m_set != DictionarySets::publicRows();
            rs.setValue(QStringLiteral("TableName"), title ? QVariant(m_set) : QVariant(QString()));
        } else {
            rs.seek(m_row);
            rs.edit();
        }
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const QVariant old = m_loaded.value(it.key().toLower());
            const bool same = it.value().typeId() == QMetaType::Bool ? old.toBool() == it.value().toBool()
                                                                      : textOf(old) == textOf(it.value());
            // Only what was changed is written; a blank stays as it was stored (NULL or '').
            if ((inserting || !same) && rs.columnIndex(it.key()) >= 0) {
                const bool number = it.key() == QLatin1String("Minvalue") || it.key() == QLatin1String("Maxvalue")
                                    || it.key() == QLatin1String("IsDefine");
                rs.setValue(it.key(), number && textOf(it.value()).isEmpty() ? QVariant() : it.value());
            }
        }
        // An edit that changed nothing is cancelled, so no write reaches the database.
        if (rs.isModified() || inserting)
            rs.post();
        else
            rs.cancel();
    } catch (const VekError &e) {
        // A pending insert or edit is cancelled so the record set returns to browsing before the
        // error is shown.
        if (rs.state() != RecordSet::State::Browse)
            rs.cancel();
        m_ctx.prompter.error(e.message());
        return false;
    }
    // After an insert the set is read again and the new row is found by name. A failed reread is
    // reported, but the save still counts as done. Every row with that name is visited, so with
    // duplicate names the last one stays current.
    if (inserting) {
        m_inserting = false;
        const QString name = now.value(QStringLiteral("EField")).toString();
        try {
            reopen();
        } catch (const VekError &e) {
            m_ctx.prompter.error(e.message());
        }
        for (int r = 0; r < m_model->rowCount(); ++r)
            if (rs.valueAt(r, QStringLiteral("EField")).toString() == name)
                moveTo(r);
    }
    return true;
}

} // namespace vek
