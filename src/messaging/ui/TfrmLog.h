#pragma once

#include "messaging/LogBook.h"

#include <QDialog>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

struct AppContext;
class BackgroundKeys;
class GridTableModel;

// "系统操作日志": the operation log, narrowed by the resource titles of the tree on the
// left. System users may delete entries; others read their own.
class TfrmLog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLog(AppContext &ctx, QWidget *parent = nullptr);

    // Reads the titles and the entries; false (after telling the user) when they cannot be read.
    bool load();
    // Shows the entries of title (LogBook::allEntries(): all of them).
    void showTitle(const QString &title);
    GridTableModel &model() { return *m_model; }
    QTableView *grid() const { return m_grid; }

    // The commands, as the menu, the navigator and the button run them.
    void deleteCurrent();    // the navigator: asks for the entry
    void deleteFromMenu();   // "删除(&D)": asks, then as deleteCurrent
    void clearShown();       // "清空(&A)": asks, then entry by entry, asking each
    void deleteShownAtOnce(); // the "删除" button: asks once, then all in one go
    void print();            // "打印(&P)": the shown entries through the report preview

    // Waits for every key of the shown entries (read in the background).
    void waitLoaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenuBar *buildMenu();
    QWidget *buildRight();
    // Reads the entries of the view again, row current. Throws DbError.
    void reopen(int row = 0);
    qint64 currentNumber() const;
    // Deletes the entry after the single-deletion question; false when the answer was No.
    bool askAndDelete(qint64 number);
    void moveTo(int row);

    AppContext &m_ctx;
    LogBook m_book;
    LogBook::View m_view;
    QString m_title;
    GridTableModel *m_model = nullptr;
    BackgroundKeys *m_keys = nullptr;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_titleBar = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QAction *m_navDelete = nullptr;
};

// Shows the log modally. Who may open it is the opener's decision; what a user sees and
// may delete there is LogBook's.
void ShowLog(AppContext &ctx, QWidget *parent = nullptr);

} // namespace vek
