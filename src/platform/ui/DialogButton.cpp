/*
 * Builds a parented push button, named from a Latin-1 string, that never becomes a dialog's
 * automatic default.
 */
#include "DialogButton.h"

#include <QPushButton>

namespace vek {

QPushButton *DialogButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace vek
