// The entry aids of combo boxes: lookups, the search list, the record chooser and
// dependent lists.
#include "FormEntryAids.h"
#include "SearchListPopup.h"

#include "dictionary/LookupList.h"
#include "dictionary/RecordChoice.h"
#include "dictionary/ui/TfrmDisplayRecord.h"
#include "form/ChoiceItems.h"
#include "form/LookupCopy.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"
#include "platform/VekError.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

namespace vek {

namespace {

// Item texts in list order, as loaded, "code|name" lines included.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// A box offers the record chooser when one of its items is LookupList's chooser entry.
// comboEntered and comboChosen also use this entry to tell which lookups drop their list on entry
// and which copy the lookup row.
bool offersChooser(const QComboBox *box)
{
    return box->findText(LookupList::chooseFromGridEntry()) >= 0;
}

} // namespace

// Choices are loaded only into an empty box. Index -1 keeps the first item from looking like the
// record's value, and m_showing marks the load as the aids' own. A read-only box gets its items
// but no handlers. textEdited fires only on the user's typing, not on setEditText, so showField
// does not trigger a search.
void FormEntryAids::attachCombo(QComboBox *box, const FormEntryField &field)
{
    if (box->count() == 0 && !field.input.choices.isEmpty()) {
        m_showing = true;
        box->addItems(field.input.choices);
        box->setCurrentIndex(-1); // the first item is no value of the record
        m_showing = false;
    }
    if (field.readOnly)
        return;
    const QString name = field.name;
    connect(box, &QComboBox::activated, this, [this, name, box](int i) { comboChosen(name, box->itemText(i)); });
    box->installEventFilter(this);
    if (box->isEditable() && box->lineEdit()) {
        box->setCompleter(nullptr); // the search list completes instead
        auto *list = new SearchListPopup(box);
        connect(list, &SearchListPopup::chosen, this, [this, name](const QString &item) { comboChosen(name, item); });
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, name](const QString &typed) { comboTyped(name, typed); });
    }
}

// Only boxes recorded in m_attached react. The event is never consumed and always goes on to the
// base filter.
bool FormEntryAids::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QComboBox *>(watched);
    const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    // The box's own list, or another window, taking and giving back the focus is no
    // entering or leaving.
    const Qt::FocusReason reason = focus ? static_cast<QFocusEvent *>(event)->reason() : Qt::OtherFocusReason;
    if (box && focus && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
        for (const Attached &a : m_attached) {
            if (a.control != box)
                continue;
            if (event->type() == QEvent::FocusIn)
                comboEntered(box, a.field);
            else
                comboLeft(a.field.name);
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FormEntryAids::comboEntered(QComboBox *box, const FormEntryField &field)
{
    // A lookup that offers the chooser drops its list at once, wide enough for its items.
    if (!field.input.lookup || !box->isEditable() || !offersChooser(box))
        return;
    // The widest item text, measured in the list view's font, plus 2 pixels sets the dropped
    // list's minimum width.
    int widest = 0;
    for (const QString &item : itemsOf(box))
        widest = qMax(widest, box->view()->fontMetrics().horizontalAdvance(item));
    box->view()->setMinimumWidth(widest + 2);
    box->showPopup();
}

// The search list is hidden on every leave. A code is written only for lookups while the record is
// in Edit or Insert.
void FormEntryAids::comboLeft(const QString &field)
{
    Attached *a = attachedOf(field);
    auto *box = a ? qobject_cast<QComboBox *>(a->control.data()) : nullptr;
    if (!box)
        return;
    if (auto *list = box->findChild<SearchListPopup *>())
        list->hide();
    const RecordSet::State s = m_rs.state();
    if (!a->field.input.lookup || (s != RecordSet::State::Edit && s != RecordSet::State::Insert))
        return;
    // The field keeps the code, the box shows the name.
    const QString text = box->currentText();
    const QStringList items = itemsOf(box);
    std::optional<QString> code;
    // Text that is itself a "code|name" line gives its code. Otherwise the text is compared with
    // each item's name, and the last item with that name wins. Example: "Red" with the item
    // "7|Red" gives "7".
    if (const auto parts = ChoiceItems::split(text)) {
        code = parts->code;
    } else {
        for (const QString &item : items) {
            const auto p = ChoiceItems::split(item);
            if (p && p->name == text)
                code = p->code;
        }
    }
    // Nothing is written when the code is already stored or no item matched. showField then
    // restores the name for the stored code, which drops unmatched typing.
    if (code && *code != m_rs.value(field).toString())
        write(field, *code);
    else
        showField(*a);
}

// When ChoiceItems::keepsTypedText accepts the text, the list is hidden and the typing stays as it
// is.
void FormEntryAids::comboTyped(const QString &field, const QString &typed)
{
    Attached *a = attachedOf(field);
    auto *box = a ? qobject_cast<QComboBox *>(a->control.data()) : nullptr;
    if (!box)
        return;
    auto *list = box->findChild<SearchListPopup *>();
    const QStringList items = itemsOf(box);
    if (ChoiceItems::keepsTypedText(items, typed)) {
        if (list)
            list->hide();
        return;
    }
    const QStringList matches = ChoiceItems::searchMatches(items, typed);
    // Non-empty text with at most one match hides the list, and a single match is chosen at once,
    // without Enter. Empty text or several matches go to the search list.
    if (matches.size() <= 1 && !typed.isEmpty()) {
        if (list)
            list->hide();
        if (matches.size() == 1)
            comboChosen(field, matches.first());
        return;
    }
    if (list)
        list->offer(matches);
}

// Picking the chooser entry opens the record chooser instead of storing the entry's text. A failed
// write redraws the box, so it goes back to the record's value.
void FormEntryAids::comboChosen(const QString &field, const QString &item)
{
    Attached *a = attachedOf(field);
    if (!a)
        return;
    if (item == LookupList::chooseFromGridEntry()) {
        chooseFromGrid(field);
        return;
    }
    if (!write(a->field.name, ChoiceItems::storedValue(item))) {
        showField(*a);
        return;
    }
    const auto *box = qobject_cast<QComboBox *>(a->control.data());
    // Only a lookup that offers the chooser copies its row. Dependent lists get the full item
    // text.
    if (box && a->field.input.lookup && offersChooser(box))
        copyLookupRow(a->field, item);
    updateDependents(a->field.name, item);
}

// The chosen field is removed from the writable list before the copy. The fields the copy reports
// are redrawn, and a copy error is reported, but the chosen code stays written.
void FormEntryAids::copyLookupRow(const FormEntryField &field, const QString &item)
{
    if (!field.lookupSource)
        return;
    // The chosen code stays as listed; the lookup's own column of that name does not
    // replace it.
    QStringList writable = writableFields();
    writable.removeAll(field.name);
    try {
        written(LookupCopy::copyMatchingRow(m_db, *field.lookupSource, item, m_rs, writable));
    } catch (const VekError &e) {
        m_prompter.error(e.message());
    }
}

// A field without a lookup source is only redrawn. After the chooser closes, the field is looked
// up again, because the chooser ran an event loop.
void FormEntryAids::chooseFromGrid(const QString &field)
{
    Attached *a = attachedOf(field);
    if (!a || !a->field.lookupSource) {
        if (a)
            showField(*a);
        return;
    }
    const LookupSource source = *a->field.lookupSource;
    const QString name = a->field.name;
    try {
        RecordChoice choice = RecordChoice::forLookup(m_db, source.fromTableSql, source.fromTable);
        bool picked = false;
        if (m_choose) {
            picked = m_choose(choice);
        } else {
            TfrmDisplayRecord chooser(choice, a->control ? a->control->window() : nullptr);
            picked = chooser.exec() == QDialog::Accepted;
        }
        a = attachedOf(name); // the chooser ran an event loop
        // Nothing is written when no row was picked, the choice has no current row, or editing
        // cannot start. The box is then redrawn to the record's value.
        if (!picked || choice.current() < 0 || !startEditing()) {
            if (a)
                showField(*a);
            return;
        }
        const QSqlRecord row = choice.currentRecord();
        const QString table = m_db.actualTableName(source.fromTable.trimmed());
        QStringList writable = writableFields();
        writable.removeAll(name);
        // An unknown lookup table gives LookupCopy::apply an empty column list.
        QStringList set = LookupCopy::apply(row, table.isEmpty() ? ColumnList() : m_db.columns(table), m_rs, writable);
        // The box selects the picked row's value of the lookup column.
        const int comma = source.fromFieldName.indexOf(',');
        const QString column = (comma < 0 ? source.fromFieldName : source.fromFieldName.left(comma)).trimmed();
        const QVariant value = row.value(column);
        m_rs.setValue(name, value);
        // The chosen field goes first in the list, so it is redrawn before the copied fields.
        set.prepend(name);
        written(set);
        updateDependents(name, value.toString());
    } catch (const VekError &e) {
        m_prompter.error(e.message());
        if ((a = attachedOf(name)))
            showField(*a);
    }
}

// The rules are read once, at the first choice. A failed read stores an empty list, so it is
// neither retried nor reported again.
void FormEntryAids::updateDependents(const QString &field, const QString &item)
{
    if (!m_rules) {
        try {
            m_rules = DependentLists::read(m_db, m_key);
        } catch (const VekError &e) {
            m_rules = QList<DependentRule>();
            m_prompter.error(e.message());
        }
    }
    for (const DependentRule &rule : *m_rules) {
        if (rule.field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        // Rules match the changed field case-insensitively. A missing or read-only dependent
        // control is skipped, and so is any control that is neither a combo box nor a line edit.
        Attached *target = attachedOf(rule.dependentField);
        if (!target || target->field.readOnly)
            continue;
        QStringList values;
        try {
            values = DependentLists::values(m_db, rule, item);
        } catch (const VekError &e) {
            m_prompter.error(e.message());
            continue;
        }
        const QString name = target->field.name;
        if (auto *box = qobject_cast<QComboBox *>(target->control.data())) {
            const DependentUpdate u = DependentLists::forComboBox(values);
            // The new items replace the old ones under m_showing. The dependent field's choices
            // are replaced and its lookup flag is cleared, so showField afterwards treats it as a
            // plain list. The value from forComboBox is written when there is one; otherwise the
            // box is only redrawn.
            m_showing = true;
            box->clear();
            box->addItems(u.items);
            m_showing = false;
            target->field.input.choices = u.items;
            target->field.input.lookup = false;
            if (u.value)
                write(name, *u.value);
            else
                showField(*target);
        } else if (qobject_cast<QLineEdit *>(target->control.data())) {
            // A dependent edit changes only when forEdit yields a value.
            if (const DependentUpdate u = DependentLists::forEdit(values); u.value)
                write(name, *u.value);
        }
    }
}

} // namespace vek
