#pragma once

#include "dictionary/ChoiceLists.h"

#include <QDialog>

class QTabWidget;

namespace vek {

struct AppContext;

// "…-数据列表维护": the choice lists of one dictionary key, a page a field, each list
// one choice a line. "确认" writes every page in one transaction; when that fails the
// user is told and the window stays open with what was typed.
class TfrmCode1 : public QDialog {
    Q_OBJECT
public:
    TfrmCode1(AppContext &ctx, const QString &key, QWidget *parent = nullptr);

    // Reads the pages; false (after telling the user) when they cannot be read.
    bool load();
    QTabWidget *pages() const { return m_tabs; }
    // "确认": true when every list was written.
    bool save();

private:
    AppContext &m_ctx;
    QString m_key;
    QList<ChoiceLists::Page> m_pages;
    QTabWidget *m_tabs = nullptr;
};

// Shows the list window of key modally; true when confirmed and saved.
bool ShowListWindow(AppContext &ctx, const QString &key, QWidget *parent = nullptr);

// The list maintenance of a record set: the lists of its title's rows, else of its
// table's; when neither has rows, offers to make them under the table first. True when
// the lists were confirmed and saved.
bool MaintainChoiceLists(AppContext &ctx, const DictionaryKey &key, QWidget *parent = nullptr);

} // namespace vek
