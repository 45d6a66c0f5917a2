#pragma once

#include "FormShape.h"

#include "dictionary/FieldDictionary.h"
#include "platform/ColumnInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace vek {

// What the dictionary and the user's rights say about one field of a form.
struct FormFieldFacts {
    QString caption;       // empty: the field's name
    FieldInputInfo input;
    bool documentField = false;
    bool readable = true;  // false: the control is made but not bound
    bool readOnly = false;
};

// One field of the form's record set that gets a control.
struct PlannedField {
    ColumnInfo column;
    FormShape::Field shape;
    QString caption;
    FormFieldFacts facts;
    QString companion; // the "kzm" field of an attachment box
};

// The pages of a form: PageCount (0 counts as 1), the captions one a line, and the
// fields (PageField, comma-separated) that each start the next page.
struct FormPages {
    int count = 1;
    QStringList captions;
    QStringList breakFields;

    static FormPages parse(int pageCount, const QString &pageField, const QString &pageCaption);
    QString caption(int page) const { return captions.value(page - 1); }
};

// Which fields of a record set get which control, their numbers and their pages, before
// any widget exists.
class FormFieldPlan {
public:
    using FactsOf = std::function<FormFieldFacts(const ColumnInfo &)>;

    // Every field but auto numbers and a last field named "ID"; "ShareMemo" gets none.
    // A break past the last page stays on the last page.
    static FormFieldPlan build(const ColumnList &columns, const FormPages &pages, const FactsOf &factsOf);

    static ElementKind kindFor(const ColumnInfo &column, const FieldInputInfo &input, bool hasCompanion);

    const QList<PlannedField> &fields() const { return m_fields; }
    const PlannedField *field(const QString &name) const;
    FormShape shape() const;
    int pageCount() const { return m_pageCount; }
    // The largest caption length in bytes (a hanzi counts two), for label placement.
    int maxCaptionBytes() const;
    // Length of text in bytes as the layout measures it: a hanzi counts two.
    static int byteLength(const QString &text);

private:
    QList<PlannedField> m_fields;
    int m_pageCount = 1;
};

} // namespace vek
