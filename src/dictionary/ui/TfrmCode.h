#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QTabWidget;
class QTableView;

namespace vek {

struct AppContext;
class GridViewModel;

// "…-代码表维护": the lookup tables the fields of a resource draw from, a page a field,
// each an editable grid over the table through the record set. A pending edit is
// posted when the row or the page changes; the status line counts the page's records.
class TfrmCode : public QDialog {
    Q_OBJECT
public:
    TfrmCode(AppContext &ctx, const QString &title, QWidget *parent = nullptr);

    // Opens a page for every lookup table; false (after telling the user) when the
    // dictionary cannot be read.
    bool load();
    QTabWidget *pages() const { return m_tabs; }
    QTableView *currentGrid() const;
    GridViewModel *currentModel() const;
    QString statusText() const;

    // The commands of the navigator and the buttons, on the page shown.
    void appendRow();
    void deleteRow();        // after a question
    bool postRow();          // false when the edit was refused (the user was told)
    void cancelRow();
    bool exportExcel();      // after a question, into the file the chooser names
    void print();

    // Where "Excel" writes: a seam for tests (the default asks with a file dialog).
    void setFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

private:
    QWidget *buildBar();
    void addPage(const QString &field, const QString &table);
    void updateCount();

    AppContext &m_ctx;
    QString m_title;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_status = nullptr;
    std::function<QString()> m_chooseFile;
};

// Shows the code-table window of a resource modally.
void ShowCodeTableWindow(AppContext &ctx, const QString &title, QWidget *parent = nullptr);

} // namespace vek
