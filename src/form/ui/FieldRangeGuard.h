#pragma once

#include "dictionary/FieldRange.h"

#include <QObject>

class QLineEdit;

namespace vek {

class Prompter;

// Checks an edit's text against its field's range when the edit is left: a value outside
// shows the range's refusal (caption "系统提示", error icon) and the focus goes back to
// the edit, which keeps its text. The check runs after the focus change has settled, so
// the message box taking the focus does not start it again. Owned by the edit.
class FieldRangeGuard : public QObject {
    Q_OBJECT
public:
    FieldRangeGuard(QLineEdit *edit, FieldRange range, Prompter &prompter);

    // The check itself: true when the text passes.
    bool check();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    FieldRange m_range;
    Prompter &m_prompter;
    bool m_busy = false;
};

} // namespace vek
