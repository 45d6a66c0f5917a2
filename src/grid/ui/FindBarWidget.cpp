/*
 * A horizontal bar that searches and filters a GridSession's records by one field. The field combo
 * holds captions with field names as item data, and its item order matches the session's field
 * list, which currentKind indexes by position. Filtering, finding and live typing each call settle
 * first. They then set or clear the session's Bar filter layer and emit filtered, or emit
 * rowFound. A DbError is shown through the session's prompter. Distinct field values are cached
 * per field and data version for pinyin-initials matching.
 */
#include "FindBarWidget.h"

#include "grid/FindBar.h"
#include "grid/GridSession.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "platform/SqlDialect.h"
#include "platform/TDModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vek {

namespace {

// Only Text and Memo columns take pinyin-initials matching; other kinds use the chosen relation
// alone.
bool isTextKind(ColumnInfo::Kind kind)
{
    return kind == ColumnInfo::Kind::Text || kind == ColumnInfo::Kind::Memo;
}

} // namespace

FindBarWidget::FindBarWidget(GridSession &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("FindBar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("查找字段"), this));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setMinimumWidth(110);
    row->addWidget(m_field);
    row->addWidget(new QLabel(QStringLiteral("关系"), this));
    m_relation = new QComboBox(this);
    m_relation->setObjectName(QStringLiteral("findRelation"));
    m_relation->addItems(FindRelationLabels());
    row->addWidget(m_relation);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("findValue"));
    m_value->setToolTip(QStringLiteral("中文内容可拼音字头输入，如人民日报可输入rmrb或rm?b"));
    m_value->setPlaceholderText(m_value->toolTip());
    m_value->setMinimumWidth(220);
    row->addWidget(m_value, 1);
    m_take = new QCheckBox(QStringLiteral("取表格值"), this);
    m_take->setObjectName(QStringLiteral("takeCellValue"));
    row->addWidget(m_take);
    m_filterButton = new QPushButton(QStringLiteral("筛选(&X)"), this);
    m_filterButton->setObjectName(QStringLiteral("filterButton"));
    m_filterButton->setCheckable(true);
    row->addWidget(m_filterButton);
    m_findButton = new QPushButton(QStringLiteral("查找(&S)"), this);
    m_findButton->setObjectName(QStringLiteral("findButton"));
    row->addWidget(m_findButton);

    connect(m_filterButton, &QPushButton::clicked, this, &FindBarWidget::filter);
    connect(m_findButton, &QPushButton::clicked, this, &FindBarWidget::find);
    connect(m_value, &QLineEdit::textEdited, this, &FindBarWidget::valueEdited);
    // The combo is filled from the session's fields here, and refillFields must run again whenever
    // they change, or currentKind would read the wrong field.
    refillFields();
}

void FindBarWidget::refillFields()
{
    m_field->clear();
    for (const GridField &f : m_session.fields())
        m_field->addItem(f.caption, f.name);
    // Each refill resets the relation to its first entry.
    m_relation->setCurrentIndex(0);
}

QString FindBarWidget::currentField() const
{
    return m_field->currentData().toString();
}

int FindBarWidget::currentKind() const
{
    const int i = m_field->currentIndex();
    // An index out of range, such as -1 for an empty combo, falls back to the Text kind.
    return i >= 0 && i < m_session.fields().size() ? int(m_session.fields().at(i).kind) : int(ColumnInfo::Kind::Text);
}

bool FindBarWidget::takeCellValue() const
{
    return m_take->isChecked();
}

void FindBarWidget::takeCell(const QString &field, const QString &text)
{
    // A field not in the combo leaves the current field selected, and only the value text is
    // replaced.
    const int i = m_field->findData(field);
    if (i >= 0)
        m_field->setCurrentIndex(i);
    m_value->setText(text);
}

bool FindBarWidget::settle()
{
    // With no settle callback installed, requerying always proceeds.
    return !m_settle || m_settle();
}

void FindBarWidget::filter()
{
    Prompter &p = m_session.context().prompter;
    const auto kind = ColumnInfo::Kind(currentKind());
    // A press while the filter is on turns it off. If settle refuses, the button is checked again,
    // because the click has already unchecked it.
    if (m_filterOn) {
        if (!settle()) {
            m_filterButton->setChecked(true);
            return;
        }
        try {
            m_session.setFilter(GridSession::FilterLayer::Bar, {});
        } catch (const DbError &e) {
            p.error(e.message());
        }
        // The bar reports itself off and emits filtered even when clearing the layer threw.
        m_filterOn = false;
        m_filterButton->setChecked(false);
        Q_EMIT filtered();
        return;
    }
    // The click checked the button. It stays unchecked until a new filter is actually set, so a
    // rejected value, a refused settle or a DbError leaves it off.
    m_filterButton->setChecked(false);
    // The value is checked before settle, so an invalid value never disturbs a pending edit.
    // Filtering passes false here and find passes true.
    if (const auto bad = CheckFindValue(kind, m_value->text(), false)) {
        p.message(Prompter::systemCaption(), *bad, Prompter::Icon::Error);
        m_value->setFocus();
        return;
    }
    if (!settle())
        return;
    try {
        const SqlDialect &d = m_session.context().db.dialect();
        const auto relation = FindRelation(m_relation->currentIndex());
        const QString value = m_value->text();
        Condition c = FindBarFilter(d, currentField(), kind, relation, value);
        // Chinese text may be typed as its pinyin initials: "wl" equals 王玲, as the rows
        // shown while typing it said.
        if (isTextKind(kind) && !value.isEmpty() && (relation == FindRelation::Equal || relation == FindRelation::Like)) {
            const Condition initials = InitialsFilter(d, currentField(), distinctValues(currentField()), value);
            if (!initials.isEmpty())
                c = c || initials;
        }
        m_session.setFilter(GridSession::FilterLayer::Bar, c);
    } catch (const DbError &e) {
        p.error(e.message());
        return;
    }
    m_filterOn = true;
    m_filterButton->setChecked(true);
    Q_EMIT filtered();
}

void FindBarWidget::find()
{
    Prompter &p = m_session.context().prompter;
    const auto kind = ColumnInfo::Kind(currentKind());
    if (const auto bad = CheckFindValue(kind, m_value->text(), true)) {
        p.message(Prompter::systemCaption(), *bad, Prompter::Icon::Error);
        m_value->setFocus();
        return;
    }
    if (!settle())
        return;
    // A negative row means no match; the user is told so and rowFound is not emitted.
    int row = -1;
    try {
        row = FindNextRow(m_session.context().db, m_session.records(), currentField(), kind,
                          FindRelation(m_relation->currentIndex()), m_value->text());
    } catch (const DbError &e) {
        p.error(e.message());
        return;
    }
    if (row < 0) {
        p.message(Prompter::systemCaption(), QStringLiteral("对不起，没找到你指定的记录!"), Prompter::Icon::Information);
        return;
    }
    Q_EMIT rowFound(row);
}

const QStringList &FindBarWidget::distinctValues(const QString &field)
{
    // Read again once the records changed: a value added since is typed for too.
    const quint64 version = m_session.records().dataVersion();
    // The cache is rebuilt only when the field differs or the records' data version moved. For
    // example, typing "r", "rm" and "rmr" in one field with no record changes reuses one
    // DistinctValues query.
    if (field != m_distinctField || version != m_distinctVersion) {
        m_distinct = DistinctValues(m_session.context().db, m_session.records().table(), field, m_session.base());
        m_distinctField = field;
        m_distinctVersion = version;
    }
    return m_distinct;
}

void FindBarWidget::valueEdited(const QString &text)
{
    const auto kind = ColumnInfo::Kind(currentKind());
    // Typing in a non-text field does nothing, but emptying the box still removes the Bar filter.
    if (!isTextKind(kind) && !text.isEmpty())
        return;
    const QString field = currentField();
    // Nothing happens when no field is selected or when settle refuses.
    if (field.isEmpty() || !settle())
        return;
    try {
        if (text.isEmpty()) {
            m_session.setFilter(GridSession::FilterLayer::Bar, {});
        } else {
            m_session.setFilter(GridSession::FilterLayer::Bar, InitialsFilter(m_session.context().db.dialect(), field,
                                                                               distinctValues(field), text));
        }
    } catch (const DbError &e) {
        m_session.context().prompter.error(e.message());
        return;
    }
    // Live narrowing does not count as the bar's filter. The button stays off, so a later 筛选 press
    // sets a fresh filter instead of clearing this one.
    m_filterOn = false;
    m_filterButton->setChecked(false);
    Q_EMIT filtered();
}

} // namespace vek
