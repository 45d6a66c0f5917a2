/*
 * Splits a calculated field's stored text into caption and expression, and picks the colour a
 * control of each kind has when the layout gives none.
 */
#include "FormElement.h"

namespace vek {

QString FormElement::calcCaption() const
{
    const QString t = text.value_or(QString());
    const qsizetype colon = t.indexOf(u':');
    return colon < 0 ? QString() : t.left(colon);
}

QString FormElement::calcExpression() const
{
    const QString t = text.value_or(QString());
    // Without ":" indexOf returns -1, so mid(0) keeps the whole text. "合计:a+b" gives "a+b", and
    // "a+b" stays "a+b".
    return t.mid(t.indexOf(u':') + 1).trimmed();
}

WinColor FormElement::defaultColor(ElementKind kind)
{
    switch (kind) {
    case ElementKind::ComboBox:
    case ElementKind::Memo:
    case ElementKind::CalcBox:
        return WinColor(16777215);
    case ElementKind::CheckBox:
    case ElementKind::RadioGroup:
        return WinColor::system(WinColor::ButtonFace);
    case ElementKind::Rectangle:
        return WinColor(0);
    default:
        return WinColor::system(WinColor::Window);
    }
}

} // namespace vek
