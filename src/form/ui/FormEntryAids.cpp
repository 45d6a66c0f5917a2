/*
 * Adds input behaviour to a data form's line edits, combo boxes and date edits, and keeps those
 * controls in step with the form's record set. describe() builds a FormEntryField from the record
 * set's column and the field dictionary. attach() records the control with that field, installs
 * the range guard, date picker, date-edit handler or combo handling, and adds a file-reference
 * opener for document fields. Every write goes through write(): startEditing() first puts the
 * record into edit state, then written() redraws the controls, emits fieldChanged and recomputes
 * the calculated boxes. m_showing is set while the aids change a control themselves, so that
 * control's change signals are not written back.
 */
#include "FormEntryAids.h"

#include "DateFieldPicker.h"
#include "FieldRangeGuard.h"
#include "FileReferenceOpener.h"

#include "form/ChoiceItems.h"
#include "form/FormCalc.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "platform/VekError.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QLineEdit>

namespace vek {

namespace {

// Turns a record value into the text a control shows. A null value gives an empty string, a QDate
// gives "yyyy-MM-dd", a QDateTime adds "HH:mm:ss", and any other value gives QVariant's own text.
QString shownValue(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

} // namespace

// The file-reference folders default to the program folder and the user's data folder, and the
// opener defaults to QDesktopServices. setBaseDirs and setOpener can replace either one.
FormEntryAids::FormEntryAids(TDModule &db, Prompter &prompter, const Clock &clock, RecordSet &record,
                             DictionaryKey key, QObject *parent)
    : QObject(parent), m_db(db), m_prompter(prompter), m_clock(clock), m_rs(record), m_key(std::move(key)),
      m_baseDirs{AppPaths::programDir(), AppPaths::userDataDir()},
      m_open([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
}

// If the record set has the column, the column's own spelling of the name replaces the one asked
// for, and the dictionary is queried with that spelling. If the record set lacks the column, the
// field keeps the given name and the default Text kind. The field is read-only when the dictionary
// says so, when the column auto-increments, or when the whole record set is read-only.
FormEntryField FormEntryAids::describe(const QString &field)
{
    FormEntryField f;
    f.name = field;
    bool autoNumber = false;
    if (const int i = m_rs.columnIndex(field); i >= 0) {
        const ColumnInfo &c = m_rs.columns().at(i);
        f.name = c.name;
        f.kind = c.kind;
        autoNumber = c.autoIncrement;
    }
    FieldDictionary dict(m_db);
    f.input = dict.GetFieldInputInfo(m_key, f.name);
    f.readOnly = f.input.readOnly || autoNumber || m_rs.readOnly();
    f.documentField = dict.IsDocumentField(m_key, f.name);
    try {
        f.lookupSource = dict.GetLookupSource(m_key, f.name);
    } catch (const VekError &) {
        // Without its source a lookup still offers its list; it copies nothing.
    }
    return f;
}

// A null control is ignored. The control is recorded before its kind is checked, so a control of
// another kind still sits in m_attached. attachedOf and writableFields can see it, but it gets no
// aids and no file opener.
void FormEntryAids::attach(QWidget *control, const FormEntryField &field)
{
    if (!control)
        return;
    m_attached << Attached{control, field};
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        attachEdit(edit, field);
    else if (auto *box = qobject_cast<QComboBox *>(control))
        attachCombo(box, field);
    else if (auto *dateEdit = qobject_cast<QDateEdit *>(control))
        attachDateEdit(dateEdit, field);
    else
        return;
    // A read-only document field still gets the opener, because only the per-kind attach methods
    // stop early on readOnly. The text is read through a QPointer, so a destroyed control yields
    // an empty string.
    if (field.documentField && !qobject_cast<QDateEdit *>(control)) {
        QPointer<QWidget> w = control;
        new FileReferenceOpener(
            control,
            [w] {
                if (auto *e = qobject_cast<QLineEdit *>(w.data()))
                    return e->text();
                if (auto *b = qobject_cast<QComboBox *>(w.data()))
                    return b->currentText();
                return QString();
            },
            m_baseDirs, m_prompter, [this](const QUrl &url) { return m_open && m_open(url); });
    }
}

// A read-only edit gets no aids. A range guard is added only when the dictionary gives a range.
// Date and date-time fields get a picker, and a picked day goes through write(), so picking a day
// also starts editing. The current value is passed to storedText so the stored text can be built
// from it.
void FormEntryAids::attachEdit(QLineEdit *edit, const FormEntryField &field)
{
    if (field.readOnly)
        return;
    if (field.input.hasRange())
        new FieldRangeGuard(edit, FieldRange{field.input.minValue, field.input.maxValue}, m_prompter);
    if (field.kind == ColumnInfo::Kind::Date || field.kind == ColumnInfo::Kind::DateTime) {
        const QString name = field.name;
        const bool dateTime = field.kind == ColumnInfo::Kind::DateTime;
        new DateFieldPicker(
            edit, [this] { return m_clock.today(); },
            [this, name, dateTime](const QDate &day) {
                write(name, DateFieldPicker::storedText(day, dateTime, m_rs.value(name)));
            });
    }
}

void FormEntryAids::attachDateEdit(QDateEdit *edit, const FormEntryField &field)
{
    if (field.readOnly)
        return;
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    const QString name = field.name;
    const bool dateTime = field.kind == ColumnInfo::Kind::DateTime;
    // dateChanged also fires when showField sets the date. m_showing is true at that time, so only
    // the user's changes are written.
    connect(edit, &QDateEdit::dateChanged, this, [this, name, dateTime](const QDate &day) {
        if (!m_showing)
            write(name, DateFieldPicker::storedText(day, dateTime, m_rs.value(name)));
    });
}

// The box is never editable and its tooltip shows the entry. Each box is kept through a QPointer,
// so showCalcBoxes skips a destroyed box. The text is computed at once with the clock's date.
void FormEntryAids::attachCalcBox(QLineEdit *box, const QString &entry)
{
    box->setReadOnly(true);
    box->setToolTip(entry);
    m_calcBoxes << qMakePair(QPointer<QLineEdit>(box), entry);
    box->setText(FormCalcText(entry, m_rs, m_clock.today()));
}

// Names are matched case-insensitively, and destroyed controls are skipped. The result points into
// m_attached, so it must not be kept across a later attach(), which appends to the list.
FormEntryAids::Attached *FormEntryAids::attachedOf(const QString &field)
{
    for (Attached &a : m_attached) {
        if (a.control && a.field.name.compare(field, Qt::CaseInsensitive) == 0)
            return &a;
    }
    return nullptr;
}

// Only date edits and lookup combo boxes are redrawn here. Plain edits and non-lookup boxes show
// the plain value, which the window itself sets.
void FormEntryAids::showRecord()
{
    for (const Attached &a : m_attached) {
        if (!a.control)
            continue;
        const auto *box = qobject_cast<QComboBox *>(a.control.data());
        if (qobject_cast<QDateEdit *>(a.control.data()) || (box && a.field.input.lookup))
            showField(a);
    }
    showCalcBoxes();
}

void FormEntryAids::showCalcBoxes()
{
    // The date is read once, so all boxes in one pass use the same day.
    const QDate today = m_clock.today();
    for (const auto &[box, entry] : m_calcBoxes) {
        if (box)
            box->setText(FormCalcText(entry, m_rs, today));
    }
}

// When the record set is closed or has no current row, every control is shown empty.
void FormEntryAids::showField(const Attached &a)
{
    const bool onRecord = m_rs.isOpen() && m_rs.currentRow() >= 0;
    const QString value = onRecord ? shownValue(m_rs.value(a.field.name)) : QString();
    m_showing = true;
    if (auto *box = qobject_cast<QComboBox *>(a.control.data())) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // For a lookup, when ChoiceItems::itemForCode finds an item for the stored code, the box
        // shows the item's name and the hint shows the code. Example: the value "7" with the item
        // "7|Red" shows "Red", hints "field:7", and a non-editable box selects "7|Red". A value
        // with no item is shown as it is.
        if (a.field.input.lookup) {
            const auto item = ChoiceItems::itemForCode(items, value);
            box->setToolTip(value.isEmpty() ? QString() : a.field.name + ':' + (item ? item->code : value));
            const QString shown = item ? item->name : value;
            if (box->isEditable()) {
                box->setEditText(shown);
            } else {
                // A list of names alone holds the value itself, without a "code|" before it.
                const qsizetype index = item ? items.indexOf(item->code + '|' + item->name) : items.indexOf(value);
                // indexOf returns -1 when no line matches, and setCurrentIndex(-1) then leaves the
                // box with no selection.
                box->setCurrentIndex(int(index));
            }
        } else if (box->isEditable()) {
            box->setEditText(value);
        } else {
            // findText gives -1 for a value not in the list, which clears the selection.
            box->setCurrentIndex(box->findText(value));
        }
    } else if (auto *edit = qobject_cast<QLineEdit *>(a.control.data())) {
        edit->setText(value);
    } else if (auto *dateEdit = qobject_cast<QDateEdit *>(a.control.data())) {
        // A QDateEdit cannot be empty, so an empty or unreadable value shows today. m_showing
        // keeps that date from being written to the record.
        const QDate d = DateFieldPicker::dateOf(value);
        dateEdit->setDate(d.isValid() ? d : m_clock.today());
    }
    m_showing = false;
}

// Returns true at once in Edit or Insert. Only a browsed record with a current row is put into
// edit state. RecordRefused is not reported here, and any other VekError is shown through the
// prompter.
bool FormEntryAids::startEditing()
{
    const RecordSet::State s = m_rs.state();
    if (s == RecordSet::State::Edit || s == RecordSet::State::Insert)
        return true;
    if (s != RecordSet::State::Browse || m_rs.currentRow() < 0)
        return false;
    try {
        m_rs.edit();
        return true;
    } catch (const RecordRefused &) {
        return false; // the rule showed its message
    } catch (const VekError &e) {
        m_prompter.error(e.message());
        return false;
    }
}

// Returns false without touching the controls when editing cannot start or setValue throws. Only a
// successful write redraws the controls and is signalled.
bool FormEntryAids::write(const QString &field, const QVariant &value)
{
    if (!startEditing())
        return false;
    try {
        m_rs.setValue(field, value);
    } catch (const VekError &e) {
        m_prompter.error(e.message());
        return false;
    }
    written({field});
    return true;
}

// Controls are redrawn before fieldChanged is emitted, so listeners see the new display. The
// calculated boxes are recomputed once, after all the fields.
void FormEntryAids::written(const QStringList &fields)
{
    for (const QString &f : fields) {
        if (const Attached *a = attachedOf(f))
            showField(*a);
    }
    for (const QString &f : fields)
        Q_EMIT fieldChanged(f);
    showCalcBoxes();
}

// Leaves out auto-increment columns, primary keys, names given to setReadOnlyFields, and fields
// whose attached control is read-only, all compared case-insensitively. A field with no control
// stays writable unless setReadOnlyFields named it.
QStringList FormEntryAids::writableFields() const
{
    QStringList out;
    for (const ColumnInfo &c : m_rs.columns()) {
        if (c.autoIncrement || c.primaryKey || m_readOnly.contains(c.name, Qt::CaseInsensitive))
            continue;
        const bool readOnlyControl = std::any_of(m_attached.begin(), m_attached.end(), [&](const Attached &a) {
            return a.field.readOnly && a.field.name.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (!readOnlyControl)
            out << c.name;
    }
    return out;
}

} // namespace vek
