#pragma once

#include "analysis/QueryTerm.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vek {

struct AppContext;
class RecordWindow;

// "记录查找": moves the record window to the next record whose chosen field matches the
// typed text. Kept with its window, so the field and the text stay for the next time.
class TfrmLocate : public QDialog {
    Q_OBJECT
public:
    TfrmLocate(AppContext &ctx, RecordWindow &window, QList<QueryField> fields, QWidget *parent);

    static void ShowLocate(AppContext &ctx, RecordWindow &window, QWidget *parent);

    void chooseField(const QString &name);
    void setText(const QString &text);
    void setFuzzy(bool on);
    void setPrefix(bool on);
    bool findFirst(); // "第一条"
    bool findNext();  // "下一条"

private:
    bool go(bool fromFirst);

    AppContext &m_ctx;
    RecordWindow &m_window;
    QComboBox *m_field = nullptr;
    QLineEdit *m_text = nullptr;
    QCheckBox *m_fuzzy = nullptr;
    QCheckBox *m_prefix = nullptr;
};

} // namespace vek
