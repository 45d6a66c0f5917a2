#pragma once

#include <QString>

class QDialogButtonBox;
class QPushButton;

namespace vek {

// The two buttons under a dialog: okText (accept role, objectName "okButton") and "取消"
// (reject role, "cancelButton"). The caller connects them.
struct DialogButtons {
    QDialogButtonBox *box;
    QPushButton *ok;
    QPushButton *cancel;
};
DialogButtons OkCancelButtons(const QString &okText);

} // namespace vek
