#pragma once

#include "analysis/QueryTerm.h"
#include "analysis/RecordReplace.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vek {

struct AppContext;
class RecordWindow;

// "数据替换": finds records of the window whose chosen field matches and replaces the text,
// one record at a time or in all the window shows (one transaction), or in field mode
// writes a value computed from other fields. Kept with its window.
class TfrmReplace : public QDialog {
    Q_OBJECT
public:
    TfrmReplace(AppContext &ctx, RecordWindow &window, QList<QueryField> fields, QWidget *parent);

    static void ShowReplace(AppContext &ctx, RecordWindow &window, QWidget *parent);

    void chooseField(const QString &name);
    void setSearch(const QString &text);
    void setReplacement(const QString &text);
    void setCaseSensitive(bool on);
    void setFuzzy(bool on);
    void setWholeContent(bool on);
    void setFieldMode(bool on);
    bool findFirst();   // "第一条"
    bool findNext();    // "下一条"
    bool replaceOne();  // "替换"
    int replaceAll();   // "全部替换": records written, -1 when nothing was (said why)
    bool replaceEnabled() const;

private:
    bool go(bool fromFirst);
    ReplaceOptions options() const;
    void fieldModeChanged(bool on);

    AppContext &m_ctx;
    RecordWindow &m_window;
    QList<QueryField> m_fields;
    QComboBox *m_field = nullptr;
    QLabel *m_searchLabel = nullptr;
    QLineEdit *m_search = nullptr;
    QLineEdit *m_replacement = nullptr;
    QCheckBox *m_case = nullptr;
    QCheckBox *m_fuzzy = nullptr;
    QCheckBox *m_whole = nullptr;
    QCheckBox *m_fieldMode = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_replaceAll = nullptr;
    bool m_found = false;
    bool m_wholeBefore = false;
};

} // namespace vek
