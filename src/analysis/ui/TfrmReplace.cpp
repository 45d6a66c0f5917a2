/*
 * Dialog that finds records in a record window whose chosen field matches and replaces that
 * field's text. The search, replacement and checkbox controls are read afresh into a
 * ReplaceOptions by options() on every action. go() uses it to step through the window's record
 * set with RecordSearch. replaceOne() writes a computed value into the current record through the
 * window. replaceAll() hands the same options to RecordReplace for the window's rows and then
 * refreshes the window. Field mode turns off the search box and forces whole-content matching. In
 * field mode the replace buttons work without a prior hit; otherwise they work only after a
 * successful find.
 */
#include "TfrmReplace.h"

#include "analysis/QueryBuilder.h"
#include "analysis/RecordSearch.h"
#include "grid/ui/RecordWindow.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "platform/VekError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

namespace {

const QString kValueHint = QStringLiteral("替换的值");
const QString kExpressionHint = QStringLiteral("字符串连接，如：字段A+字段B+...+字段串 \r数值字段四则运算，如:字段A+字段B*1.05");

// Dates become ISO yyyy-MM-dd text, so matching and replacing see one fixed date form; every other
// value uses QVariant's own text.
QString textOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
}

} // namespace

// Each field's caption is shown and its name is kept as item data, so chooseField() and options()
// work with names while the user sees captions.
TfrmReplace::TfrmReplace(AppContext &ctx, RecordWindow &window, QList<QueryField> fields, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_window(window), m_fields(std::move(fields))
{
    setWindowTitle(QStringLiteral("数据替换"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_field = new QComboBox(this);
    for (const QueryField &f : m_fields)
        m_field->addItem(f.caption, f.name);
    m_searchLabel = new QLabel(QStringLiteral("查找内容"), this);
    m_search = new QLineEdit(this);
    m_replacement = new QLineEdit(this);
    m_replacement->setToolTip(kValueHint);
    grid->addWidget(new QLabel(QStringLiteral("字段"), this), 0, 0);
    grid->addWidget(m_field, 0, 1);
    grid->addWidget(m_searchLabel, 1, 0);
    grid->addWidget(m_search, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("替换为"), this), 2, 0);
    grid->addWidget(m_replacement, 2, 1);
    layout->addLayout(grid);
    auto *checks = new QHBoxLayout;
    m_case = new QCheckBox(QStringLiteral("区分大小写"), this);
    // Case-sensitive matching is on until the user turns it off.
    m_case->setChecked(true);
    m_fuzzy = new QCheckBox(QStringLiteral("摸糊查找"), this);
    m_whole = new QCheckBox(QStringLiteral("整个内容"), this);
    m_fieldMode = new QCheckBox(QStringLiteral("字段"), this);
    m_fieldMode->setToolTip(QStringLiteral("是否是按指定的替换值来更新字段内容(无条件)"));
    for (QCheckBox *c : {m_case, m_fuzzy, m_whole, m_fieldMode})
        checks->addWidget(c);
    checks->addStretch();
    layout->addLayout(checks);
    auto *buttons = new QHBoxLayout;
    auto *first = new QPushButton(QStringLiteral("第一条"), this);
    auto *next = new QPushButton(QStringLiteral("下一条"), this);
    m_replace = new QPushButton(QStringLiteral("替换"), this);
    m_replaceAll = new QPushButton(QStringLiteral("全部替换"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton *b : {first, next, m_replace, m_replaceAll, cancel, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Both replace buttons stay off until a find hits a row or field mode is switched on, as go()
    // and fieldModeChanged() decide.
    m_replace->setEnabled(false);
    m_replaceAll->setEnabled(false);

    connect(first, &QPushButton::clicked, this, &TfrmReplace::findFirst);
    connect(next, &QPushButton::clicked, this, &TfrmReplace::findNext);
    connect(m_replace, &QPushButton::clicked, this, &TfrmReplace::replaceOne);
    connect(m_replaceAll, &QPushButton::clicked, this, &TfrmReplace::replaceAll);
    // "取消" does not close the dialog; it sends the window a Cancel command, which acts on the
    // window's pending edit.
    connect(cancel, &QPushButton::clicked, this, [this] { m_window.run(RecordCommand::Cancel); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fieldMode, &QCheckBox::toggled, this, &TfrmReplace::fieldModeChanged);
    // In field mode the search box shows the chosen field's caption, because currentText() is the
    // caption rather than the name.
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] {
        if (m_fieldMode->isChecked())
            m_search->setText(m_field->currentText());
    });
}

// Does nothing when the window has no valid source or record set. A dialog that is already a
// direct child of the window is reused, so the last choices survive. When the window is not a
// QWidget, no dialog can be found, so each call builds a new one under parent.
void TfrmReplace::ShowReplace(AppContext &ctx, RecordWindow &window, QWidget *parent)
{
    const RecordSource source = window.recordSource();
    if (!source.isValid() || !source.records)
        return;
    auto *host = dynamic_cast<QWidget *>(&window);
    auto *dlg = host ? host->findChild<TfrmReplace *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!dlg) {
        try {
            // A DbError raised while building the field list or the dialog is reported and no
            // dialog is shown.
            dlg = new TfrmReplace(ctx, window, QueryBuilder::offeredFields(ctx.db, source.table, source.dictionary),
                                  host ? host : parent);
        } catch (const DbError &e) {
            ctx.prompter.error(e.message());
            return;
        }
    }
    dlg->exec();
}

void TfrmReplace::chooseField(const QString &name) { m_field->setCurrentIndex(m_field->findData(name)); }
void TfrmReplace::setSearch(const QString &text) { m_search->setText(text); }
void TfrmReplace::setReplacement(const QString &text) { m_replacement->setText(text); }
void TfrmReplace::setCaseSensitive(bool on) { m_case->setChecked(on); }
void TfrmReplace::setFuzzy(bool on) { m_fuzzy->setChecked(on); }
void TfrmReplace::setWholeContent(bool on) { m_whole->setChecked(on); }
void TfrmReplace::setFieldMode(bool on) { m_fieldMode->setChecked(on); }
bool TfrmReplace::findFirst() { return go(true); }
bool TfrmReplace::findNext() { return go(false); }
bool TfrmReplace::replaceEnabled() const { return m_replace->isEnabled(); }

// Before whole-content is forced on, its previous state is saved in m_wholeBefore and restored
// when field mode ends. The replacement box is filled with the field caption only when it is
// empty. For example, with the field "单价" chosen, the user can then edit the box to "单价*1.05", as
// the expression hint shows.
void TfrmReplace::fieldModeChanged(bool on)
{
    m_searchLabel->setText(on ? QStringLiteral("替换字段") : QStringLiteral("查找内容"));
    m_search->setEnabled(!on);
    m_replacement->setToolTip(on ? kExpressionHint : kValueHint);
    if (on) {
        m_search->setText(m_field->currentText());
        if (m_replacement->text().isEmpty())
            m_replacement->setText(m_field->currentText());
        m_wholeBefore = m_whole->isChecked();
        m_whole->setChecked(true);
    } else {
        m_whole->setChecked(m_wholeBefore);
    }
    m_whole->setEnabled(!on);
    m_replace->setEnabled(on || m_found);
    m_replaceAll->setEnabled(on || m_found);
}

ReplaceOptions TfrmReplace::options() const
{
    ReplaceOptions o;
    o.field = m_field->currentData().toString();
    o.search = m_search->text();
    o.replacement = m_replacement->text();
    o.caseSensitive = m_case->isChecked();
    o.fuzzy = m_fuzzy->isChecked();
    o.wholeContent = m_whole->isChecked();
    o.fieldMode = m_fieldMode->isChecked();
    // Every offered field's caption is mapped to its name. Matching and value computation then get
    // this map together with the control values.
    for (const QueryField &f : m_fields)
        o.fieldOfCaption.insert(f.caption, f.name);
    return o;
}

// Builds a new RecordSearch on each call; fromFirst picks search.first() over search.next(). If a
// DbError occurs, row stays -1, so m_found becomes false. m_found is also false when the window
// cannot show the row it found.
bool TfrmReplace::go(bool fromFirst)
{
    const RecordSource source = m_window.recordSource();
    if (!source.records)
        return false;
    const ReplaceOptions o = options();
    // The string is the question RecordSearch asks when it reaches the last record.
    RecordSearch search(*source.records, m_ctx.prompter, QStringLiteral("已到最后一条记录了，从新查找吗？"));
    const auto matches = [&o](const QString &v) { return ReplaceMatches(v, o); };
    int row = -1;
    try {
        row = fromFirst ? search.first(o.field, matches) : search.next(o.field, matches);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    m_found = row >= 0 && m_window.showRow(row);
    m_replace->setEnabled(m_found || o.fieldMode);
    m_replaceAll->setEnabled(m_found || o.fieldMode);
    return m_found;
}

// Needs a current row. The other fields of that row are offered to ReplacedValue through
// fieldText.
bool TfrmReplace::replaceOne()
{
    const RecordSource source = m_window.recordSource();
    if (!source.records || source.records->currentRow() < 0)
        return false;
    RecordSet &rs = *source.records;
    const ReplaceOptions o = options();
    // Names are trimmed before lookup, and an unknown column gives nullopt rather than an empty
    // text.
    const FieldValueText fieldText = [&rs](const QString &name) -> std::optional<QString> {
        if (rs.columnIndex(name.trimmed()) < 0)
            return std::nullopt;
        return textOf(rs.value(name.trimmed()));
    };
    const std::optional<QString> value = ReplacedValue(textOf(rs.value(o.field)), o, fieldText);
    // A nullopt from ReplacedValue means no value could be made, so nothing is written.
    if (!value)
        return false;
    const int column = rs.columnIndex(o.field);
    const int size = column >= 0 ? rs.columns().at(column).size : 0;
    // The length check applies only to columns with a positive size. For example, a 12-character
    // value for a column of size 10 asks the user first, and any answer other than Yes leaves the
    // record unchanged.
    if (size > 0 && value->size() > size
        && m_ctx.prompter.question(Prompter::systemCaption(), QStringLiteral("替换的值超出字段的长度，继续吗？"),
                                   Prompter::Buttons::YesNo, Prompter::Icon::Warning)
               != Prompter::Answer::Yes)
        return false;
    QString error;
    // The window refuses the write when setCurrentValue() returns false; its reason is shown as a
    // warning and false is returned.
    if (!m_window.setCurrentValue(o.field, *value, &error)) {
        m_ctx.prompter.message(Prompter::systemCaption(), error, Prompter::Icon::Warning);
        return false;
    }
    return true;
}

int TfrmReplace::replaceAll()
{
    // The user must confirm first, and then the window's pending edit must be settled. A refusal
    // at either step returns -1 and writes nothing.
    if (!m_ctx.prompter.confirmDestructive(QStringLiteral("确定要替换当前集合的数据记录吗？")))
        return -1;
    // The window's pending edit is saved first: the run replaces what is stored.
    if (!m_window.settle(SettleChoice::Ask))
        return -1;
    const RecordSource source = m_window.recordSource();
    int written = -1;
    try {
        RecordReplace run(m_ctx.db, m_ctx.prompter, source.table, source.rows, source.rules);
        written = run.replaceAll(options());
    } catch (const RecordRefused &) {
        return -1; // the rule said why
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return -1;
    }
    // The window is refreshed only after a run that succeeded, so it shows the stored values; the
    // count is then reported.
    m_window.run(RecordCommand::Refresh);
    m_ctx.prompter.message(Prompter::systemCaption(), QStringLiteral("有%1条数据被替换！").arg(written));
    return written;
}

} // namespace vek
