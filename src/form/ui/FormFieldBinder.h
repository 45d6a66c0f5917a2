#pragma once

#include "form/FormFieldPlan.h"
#include "form/FormElement.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QFont;
class QWidget;

namespace vek {

class RecordSet;

// The data controls of a form and their link to the record set: makes a control for each
// field's element, shows the current record in them, and writes what the user types
// into the record (putting it into edit state first). Controls of fields the user may not
// read are made but never bound: they show nothing and take nothing.
class FormFieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FormFieldBinder(RecordSet &rs, QObject *parent = nullptr);

    // Asked before the first change of a browsed record: put it into edit state; false
    // when that was refused (the control then shows the record again).
    void setBeginEdit(std::function<bool()> beginEdit) { m_beginEdit = std::move(beginEdit); }

    // Choice lists and lookups are left to the form's entry aids: combo boxes are made
    // empty and neither filled, shown nor written here.
    void setChoicesByAids(bool on) { m_choicesByAids = on; }
    // Makes the control of element e (a data control) for field f on page.
    QWidget *create(const FormElement &e, const PlannedField &f, QWidget *page, const QFont &font, bool readOnly);

    // Shows the record set's current values (the edit buffer while editing).
    void load();
    QWidget *control(const QString &field) const { return m_controls.value(field.toCaseFolded()); }
    const QList<QWidget *> &controls() const { return m_order; }

    // The text a control shows for a stored value, and the value a typed text stores.
    static QString textOf(const QVariant &value, const ColumnInfo &column);
    static QVariant valueOf(const QString &text, const ColumnInfo &column);
    // A choice line "code|name" stores the code and shows the name; a plain line is both.
    static QString choiceCode(const QString &line);
    static QString choiceName(const QString &line);

    // Background of read-only controls and auto numbers ($F0FBFF).
    static QColor readOnlyColor();

Q_SIGNALS:
    void edited(const QString &field);

private:
    struct Binding {
        QWidget *widget = nullptr;
        PlannedField field;
        ElementKind kind = ElementKind::Edit;
    };
    bool m_choicesByAids = false;
    void show(const Binding &b);
    void write(const Binding &b, const QVariant &value);
    QWidget *makeWidget(const FormElement &e, const PlannedField &f, QWidget *page, bool readOnly);

    RecordSet &m_rs;
    std::function<bool()> m_beginEdit;
    QList<Binding> m_bindings;
    QHash<QString, QWidget *> m_controls;
    QList<QWidget *> m_order;
    bool m_loading = false;
};

} // namespace vek
