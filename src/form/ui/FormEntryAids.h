#pragma once

#include "form/DependentLists.h"

#include "dictionary/DictionaryKey.h"
#include "dictionary/FieldDictionary.h"
#include "platform/ColumnInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QWidget;

namespace vek {

class Clock;
class Prompter;
class RecordChoice;
class RecordSet;
class TDModule;

// What the entry aids need to know of one field of a data form.
struct FormEntryField {
    QString name;                             // the field of the form's record set
    ColumnInfo::Kind kind = ColumnInfo::Kind::Text;
    bool readOnly = false;                    // the user may not change it (dictionary, rights)
    FieldInputInfo input;                     // choices (lookup items or a fixed list), range
    std::optional<LookupSource> lookupSource; // the table a lookup list is drawn from
    bool documentField = false;               // holds a file, folder, web or mail address
};

// The input behaviour of a data form's controls, over the form's record set:
//
// - a value range on an edit (checked when the edit is left, FieldRangeGuard);
// - a date picker on a writable date or date-time edit (DateFieldPicker), or the calendar
//   of a QDateEdit; a picked day puts the record into edit state and is stored
//   "yyyy-MM-dd" (a date-time keeps its time of day);
// - choice lists and lookups in combo boxes: a "code|name" lookup shows the name, stores
//   the code and hints field + ":" + code; typing that begins no item opens the search
//   list (SearchListPopup) matching pinyin initials, and a single match is taken; a
//   choice in a lookup copies the lookup row's columns into the form's writable fields of
//   the same names; "列表选择..." opens the record chooser over the lookup's rows;
// - dependent lists: a choice in a field updates the control of the field depending on
//   it (DependentLists);
// - file-reference fields opened on a double click or by "打开文件或目录(&O)";
// - calculated-field boxes showing their expression's value for the current record.
//
// The window creates its controls and shows the plain values of the record; it calls
// attach() once per control, showRecord() after every move to another record or reload,
// and reacts to fieldChanged() (the aids wrote a field) where it shows the value
// elsewhere. The aids write the record and the controls they were attached to.
// Failures of the database are reported through the prompter; nothing is thrown.
class FormEntryAids : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<bool(const QUrl &)>;
    // Shows the rows and answers whether one was picked (the choice's current row).
    using Chooser = std::function<bool(RecordChoice &)>;

    // key: the dictionary key of the form's resource. The record set, the prompter and the
    // clock must outlive the aids.
    FormEntryAids(TDModule &db, Prompter &prompter, const Clock &clock, RecordSet &record, DictionaryKey key,
                  QObject *parent = nullptr);

    // A field as the dictionary and the record set describe it.
    FormEntryField describe(const QString &field);

    // Attaches the aids the field has to control: a QLineEdit, QComboBox or QDateEdit
    // showing that field. Controls of other kinds, and aids a control cannot carry, are
    // left alone. Attach each control once.
    void attach(QWidget *control, const FormEntryField &field);
    // A calculated-field box; entry is the layout's "caption:expression".
    void attachCalcBox(QLineEdit *box, const QString &entry);

    // Shows the current record where the aids show something else than the plain value:
    // lookup names and hints, date edits, calculated fields.
    void showRecord();
    // Recomputes the calculated-field boxes only (after a value was typed).
    void showCalcBoxes();

    // Fields no control shows that the user may not write either (rights).
    void setReadOnlyFields(const QStringList &fields) { m_readOnly = fields; }
    // The record set's fields a lookup copy may fill.
    QStringList writableFields() const;

    // How file references are opened: the desktop's opener unless replaced (tests).
    void setOpener(Opener open) { m_open = std::move(open); }
    // How "列表选择..." shows the rows: the record chooser unless replaced (tests).
    void setChooser(Chooser choose) { m_choose = std::move(choose); }
    // Folders a file reference without a folder is looked for in (the program's and the
    // user's data folder unless replaced); set before attaching.
    void setBaseDirs(const QStringList &dirs) { m_baseDirs = dirs; }

Q_SIGNALS:
    void fieldChanged(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Attached {
        QPointer<QWidget> control;
        FormEntryField field;
    };

    Attached *attachedOf(const QString &field);
    void attachEdit(QLineEdit *edit, const FormEntryField &field);
    void attachCombo(QComboBox *box, const FormEntryField &field);
    void attachDateEdit(QDateEdit *edit, const FormEntryField &field);
    void showField(const Attached &a);
    bool startEditing();
    bool write(const QString &field, const QVariant &value);
    void written(const QStringList &fields);

    // Combo boxes (FormEntryChoices.cpp).
    void comboChosen(const QString &field, const QString &item);
    void comboTyped(const QString &field, const QString &typed);
    void comboEntered(QComboBox *box, const FormEntryField &field);
    void comboLeft(const QString &field);
    void chooseFromGrid(const QString &field);
    void copyLookupRow(const FormEntryField &field, const QString &item);
    void updateDependents(const QString &field, const QString &item);

    TDModule &m_db;
    Prompter &m_prompter;
    const Clock &m_clock;
    RecordSet &m_rs;
    DictionaryKey m_key;
    QList<Attached> m_attached;
    QList<QPair<QPointer<QLineEdit>, QString>> m_calcBoxes;
    std::optional<QList<DependentRule>> m_rules; // read at the first choice
    QStringList m_readOnly;
    QStringList m_baseDirs;
    Opener m_open;
    Chooser m_choose;
    bool m_showing = false; // the aids change a control: its signals are not the user's
};

} // namespace vek
