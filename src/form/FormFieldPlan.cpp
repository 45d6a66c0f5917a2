/*
 * Decides, before any widget exists, which columns of a record set get a control, which kind, on
 * which page and under which numbers. FormPages::parse normalises the page count, captions and
 * break fields. build walks the columns in order, asks factsOf for each field's dictionary facts,
 * chooses the kind through kindFor and numbers the fields overall and within their kind. shape
 * hands that numbering on as the FormShape used for reading and writing layouts.
 */
#include "FormFieldPlan.h"

#include <QHash>
#include <algorithm>

namespace vek {

namespace {

const QString kShareMemo = QStringLiteral("ShareMemo");

} // namespace

FormPages FormPages::parse(int pageCount, const QString &pageField, const QString &pageCaption)
{
    FormPages p;
    p.count = std::max(1, pageCount);
    QString captions = pageCaption;
    // "\r\n" is replaced before lone "\r", so a CRLF ending yields one break rather than an empty
    // caption between two.
    captions.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Empty text leaves no captions, so caption(page) returns an empty string for every page.
    if (!captions.isEmpty())
        p.captions = captions.split(QLatin1Char('\n'));
    for (const QString &f : pageField.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!f.trimmed().isEmpty())
            p.breakFields << f.trimmed();
    }
    return p;
}

ElementKind FormFieldPlan::kindFor(const ColumnInfo &column, const FieldInputInfo &input, bool hasCompanion)
{
    using K = ColumnInfo::Kind;
    // The server reads unbounded text as plain text (it sorts and filters); on a card
    // it is the memo it was made as.
    if (column.kind == K::Text && column.size == 0 && column.declaredType.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
        return ElementKind::Memo;
    switch (column.kind) {
    case K::Boolean:
        return ElementKind::CheckBox;
    case K::Memo:
        return ElementKind::Memo;
    case K::Blob:
        return hasCompanion ? ElementKind::AttachmentBox : ElementKind::DataImage;
    case K::Other:
        return ElementKind::OleBox;
    default:
        break;
    }
    const bool choices = !input.choices.isEmpty();
    if (choices && input.asRadio)
        return ElementKind::RadioGroup;
    // Choices make a combo box only when no range is set and the column is not a date; with a
    // range or a date the field stays an edit.
    if (!choices || input.minValue != 0 || input.maxValue != 0 || column.isDate())
        return ElementKind::Edit;
    return ElementKind::ComboBox;
}

FormFieldPlan FormFieldPlan::build(const ColumnList &columns, const FormPages &pages, const FactsOf &factsOf)
{
    FormFieldPlan plan;
    plan.m_pageCount = pages.count;
    // Names are stored case-folded so that the "kzm" companion lookup below ignores letter case.
    QHash<QString, bool> names;
    for (const ColumnInfo &c : columns)
        names.insert(c.name.toCaseFolded(), true);
    QHash<int, int> kindCounts;
    int page = 1;
    int fieldNumber = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const ColumnInfo &c = columns[i];
        if (c.autoIncrement)
            continue;
        if (i == columns.size() - 1 && c.name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            continue;
        const bool shareMemo = c.name.compare(kShareMemo, Qt::CaseInsensitive) == 0;
        if (shareMemo && (c.kind == ColumnInfo::Kind::Memo || c.kind == ColumnInfo::Kind::Blob))
            continue;
        // The page advances before the break field is placed, so the break field itself opens the
        // new page.
        if (pages.breakFields.contains(c.name, Qt::CaseInsensitive))
            page = std::min(page + 1, pages.count);
        PlannedField p;
        p.column = c;
        p.facts = factsOf ? factsOf(c) : FormFieldFacts{};
        p.caption = p.facts.caption.isEmpty() ? c.name : p.facts.caption;
        if (c.kind == ColumnInfo::Kind::Blob && names.contains((c.name + QStringLiteral("kzm")).toCaseFolded()))
            p.companion = c.name + QStringLiteral("kzm");
        p.shape.name = c.name;
        // datasetIndex counts every column, skipped ones included, while fieldNumber counts only
        // fields given a control. With an auto number first, the second column has datasetIndex 1
        // and fieldNumber 0.
        p.shape.datasetIndex = i;
        p.shape.fieldNumber = fieldNumber++;
        p.shape.kind = kindFor(c, p.facts.input, !p.companion.isEmpty());
        // Each kind counts from 0 on its own, so the third combo box gets kindIndex 2 whatever its
        // fieldNumber.
        p.shape.kindIndex = kindCounts[int(p.shape.kind)]++;
        p.shape.page = page;
        // A ShareMemo column that is neither memo nor blob still gets a control, but no caption
        // label.
        p.shape.hasCaptionLabel = !shareMemo;
        plan.m_fields << p;
    }
    return plan;
}

const PlannedField *FormFieldPlan::field(const QString &name) const
{
    for (const PlannedField &f : m_fields) {
        if (f.column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

FormShape FormFieldPlan::shape() const
{
    FormShape s;
    s.pageCount = m_pageCount;
    for (const PlannedField &f : m_fields)
        s.fields << f.shape;
    return s;
}

int FormFieldPlan::byteLength(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

int FormFieldPlan::maxCaptionBytes() const
{
    int n = 0;
    for (const PlannedField &f : m_fields)
        n = std::max(n, byteLength(f.caption));
    return n;
}

} // namespace vek
