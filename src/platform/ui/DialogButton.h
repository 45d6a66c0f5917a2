#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace vek {

// A dialog's push button found by objectName that Enter in a box does not press: the
// dialogs here check on their own buttons, not on the default one.
QPushButton *DialogButton(const QString &text, const char *name, QWidget *parent);

} // namespace vek
