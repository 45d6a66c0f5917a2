/*
 * Runs the record-find dialog for a record window: choose a field, type text, and step to the
 * first or next record whose value matches. ShowLocate reuses a TfrmLocate that is already a
 * direct child of the window's widget, so the field, text and options stay between uses; otherwise
 * it creates one. Each search builds a fresh RecordSearch over the window's current records, tests
 * values with LocateMatches and moves the window to the row found.
 */
#include "TfrmLocate.h"

#include "analysis/QueryBuilder.h"
#include "analysis/RecordReplace.h"
#include "analysis/RecordSearch.h"
#include "grid/ui/RecordWindow.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vek {

TfrmLocate::TfrmLocate(AppContext &ctx, RecordWindow &window, QList<QueryField> fields, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_window(window)
{
    setWindowTitle(QStringLiteral("记录查找"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_field = new QComboBox(this);
    for (const QueryField &f : fields)
        m_field->addItem(f.caption, f.name);
    m_text = new QLineEdit(this);
    form->addRow(QStringLiteral("查找字段"), m_field);
    form->addRow(QStringLiteral("查找内容"), m_text);
    layout->addLayout(form);
    auto *options = new QHBoxLayout;
    m_fuzzy = new QCheckBox(QStringLiteral("摸糊查找"), this);
    m_prefix = new QCheckBox(QStringLiteral("前方一致"), this);
    m_fuzzy->setChecked(true);
    m_prefix->setChecked(true);
    m_prefix->setEnabled(false); // only while 摸糊查找 is off
    options->addWidget(m_fuzzy);
    options->addWidget(m_prefix);
    options->addStretch();
    layout->addLayout(options);
    auto *buttons = new QHBoxLayout;
    auto *first = new QPushButton(QStringLiteral("第一条"), this);
    auto *next = new QPushButton(QStringLiteral("下一条"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    next->setDefault(true);
    buttons->addWidget(first);
    buttons->addWidget(next);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Only the enabled state follows "摸糊查找"; the prefix box keeps its checked state while
    // disabled.
    connect(m_fuzzy, &QCheckBox::toggled, m_prefix, [this](bool on) { m_prefix->setEnabled(!on); });
    connect(first, &QPushButton::clicked, this, &TfrmLocate::findFirst);
    connect(next, &QPushButton::clicked, this, &TfrmLocate::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// A source without records shows nothing. Parenting the dialog to the window's widget is what lets
// findChild find it next time, and it is not deleted after exec(). When the window is not a
// QWidget, a new dialog parented to parent is created on each call.
void TfrmLocate::ShowLocate(AppContext &ctx, RecordWindow &window, QWidget *parent)
{
    const RecordSource source = window.recordSource();
    if (!source.isValid() || !source.records)
        return;
    auto *host = dynamic_cast<QWidget *>(&window);
    auto *dlg = host ? host->findChild<TfrmLocate *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!dlg) {
        try {
            dlg = new TfrmLocate(ctx, window, QueryBuilder::offeredFields(ctx.db, source.table, source.dictionary),
                                 host ? host : parent);
        } catch (const DbError &e) {
            ctx.prompter.error(e.message());
            return;
        }
    }
    dlg->exec();
}

// findData() gives -1 for a name not offered, which leaves the combo with no current field.
void TfrmLocate::chooseField(const QString &name) { m_field->setCurrentIndex(m_field->findData(name)); }
void TfrmLocate::setText(const QString &text) { m_text->setText(text); }
void TfrmLocate::setFuzzy(bool on) { m_fuzzy->setChecked(on); }
void TfrmLocate::setPrefix(bool on) { m_prefix->setChecked(on); }
bool TfrmLocate::findFirst() { return go(true); }
bool TfrmLocate::findNext() { return go(false); }

// Reads the text and both options at call time. A negative row, or a window that cannot show the
// row, returns false without a move. DbError from the search is reported here.
bool TfrmLocate::go(bool fromFirst)
{
    const RecordSource source = m_window.recordSource();
    if (!source.records)
        return false;
    const QString t = m_text->text();
    const LocateOptions o{m_fuzzy->isChecked(), m_prefix->isChecked()};
    RecordSearch search(*source.records, m_ctx.prompter, QStringLiteral("已到最后一条记录了，重新查找吗？"));
    const auto matches = [&](const QString &v) { return LocateMatches(v, t, o); };
    const QString field = m_field->currentData().toString();
    try {
        const int row = fromFirst ? search.first(field, matches) : search.next(field, matches);
        return row >= 0 && m_window.showRow(row);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
}

} // namespace vek
