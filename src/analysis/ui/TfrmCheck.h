#pragma once

#include "analysis/DuplicateCheck.h"
#include "grid/ui/RecordWindow.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace vek {

struct AppContext;
class DuplicateGroupsModel;
class GridTableModel;

// "数据查重": finds the groups of a record window's rows that agree on the checked
// fields, lists them with their size, and shows the records of the group double-clicked,
// which the user may delete with the delete right.
class TfrmCheck : public QDialog {
    Q_OBJECT
public:
    // Throws DbError when the table's fields cannot be read.
    TfrmCheck(AppContext &ctx, const RecordSource &source, QWidget *parent = nullptr);
    ~TfrmCheck() override;

    // Shows the window for the rows of window modally (its pending edit settled first);
    // reports a failure to open it. The window is refreshed when records were deleted.
    static void ShowDuplicateCheck(AppContext &ctx, RecordWindow &window, QWidget *parent);

    // "查重": false when nothing was checked (said so) or the statement failed (reported).
    bool check();
    // The records of result row's group on "重复数据".
    void showGroup(int row);
    // Deletes the record at row of "重复数据" through the window's rules.
    void deleteRecord(int row);

    void setChecked(const QString &field, bool on);
    int groupCount() const;
    // Whether a record was deleted: the window's own rows are then stale.
    bool deletedRecords() const { return m_deleted; }
    int groupRecordCount() const;
    QTabWidget *pages() const { return m_pages; }
    QString statusText(int panel) const;

private:
    void buildFieldPage();
    void showTablePage();
    QStringList checkedFields() const;
    QStringList captionsOf(const QStringList &fields) const;

    AppContext &m_ctx;
    RecordSource m_source;
    DuplicateCheck m_check;
    QStringList m_grouped; // the fields of the groups shown
    QTabWidget *m_pages = nullptr;
    QCheckBox *m_all = nullptr;
    QList<QCheckBox *> m_boxes;
    QTableView *m_tableView = nullptr;
    QTableView *m_resultView = nullptr;
    QTableView *m_groupView = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_status[3] = {};
    DuplicateGroupsModel *m_groups = nullptr;
    std::unique_ptr<GridTableModel> m_table;
    std::unique_ptr<GridTableModel> m_groupRecords;
    int m_groupRow = -1;
    bool m_deleted = false;
};

} // namespace vek
