/*
 * Builds a button box with an accept button and a reject button, each given an objectName, and
 * returns all three pointers.
 */
#include "DialogButtons.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace vek {

DialogButtons OkCancelButtons(const QString &okText)
{
    // The box has no parent; the caller puts it in a layout or owns it.
    auto *box = new QDialogButtonBox;
    QPushButton *ok = box->addButton(okText, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    QPushButton *cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    return {box, ok, cancel};
}

} // namespace vek
