#pragma once

#include "RecordWindow.h"

#include "grid/GridFonts.h"
#include "grid/GridSession.h"
#include "reports/ModelReportSource.h"
#include "reports/TableExport.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;

namespace vek {

class BirthdayPanel;
class DetailArea;
class RecordCommands;
class ClassificationPane;
class FindBarWidget;
class FooterView;
class GridPrinting;
class GridBlobCommands;
class GridCellDelegate;
class MultiLevelHeaderView;
class RetrievalPanel;
class SchoolPanel;

// A grid application: the records of one table as an editable table, with the
// classification tree, the find bar, the retrieval panel, footers, calculated columns
// and the record rules. Also the birthday list and the school modes of a resource.
class TfrmDBGrid : public QWidget, public ActionRecordWindow {
    Q_OBJECT
public:
    TfrmDBGrid(AppContext &ctx, GridResource resource, QWidget *parent = nullptr);
    ~TfrmDBGrid() override;

    // Opens the records and builds the window: columns, classification, rules.
    // Throws DbError (the resource's filter cannot be read, the table is missing).
    void open();

    GridSession &session() { return *m_session; }
    QTableView *table() const { return m_table; }
    FooterView *footer() const { return m_footer; }
    ClassificationPane *classification() const { return m_classPane; }
    FindBarWidget *findBar() const { return m_findBar; }
    RetrievalPanel *retrievalPanel() const { return m_retrieval; }
    SchoolPanel *schoolPanel() const { return m_school; }
    BirthdayPanel *birthdayPanel() const { return m_birthday; }
    DetailArea *detailArea() const { return m_detailArea; }
    // Builds the detail pages of the resource again (after the link editor).
    void buildDetails();
    QAction *action(const QString &name) const { return m_actions.value(name); }
    // Attachments and pictures of the records: the current attachment field and its commands.
    GridBlobCommands &blobCommands() const { return *m_blobs; }
    GridCellDelegate &cellDelegate() const { return *m_delegate; }
    QString recordLabelText() const;
    QString remarkText() const;
    // The hint of the current record, "【title】∶value" a line.
    QString recordHint();

    // Commands (also reached through the tool bar and the pop-up menu).
    void addRecord(bool copyCurrent = false);
    void editRecord();
    void deleteRecord();
    void copyRecord();
    void copySelectedRows();
    void deleteSelectedRows();
    void clearRecords();
    void refreshDisplay();
    void toggleFindBar();
    void toggleRetrieval();
    // "打印预览" (also "打印" and "表格打印"): the table as the grid shows it, through the
    // report preview; "打印设置...": the texts around the printed table.
    void printPreview();
    void printSetUp();
    GridPrinting &printing();
    // "导出数据...": the rows the grid shows, its shown columns, into a file of a kind
    // the save dialog offers; asks to open it once it is written.
    void exportData();
    // The save dialog: the file chosen and the index of the filter chosen ({} when
    // cancelled); tests answer it here.
    using SaveChooser = std::function<std::pair<QString, int>(const QStringList &filters)>;
    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }
    // The shown columns as a report prints and a file export writes them.
    QList<ModelReportSource::Column> reportColumns() const;
    // What exportData and the command line write, without dialogs: every record the grid
    // shows into path; refused (with the rules' message) without the export right.
    TableExport::Result exportTo(const QString &path, TableExport::Format format,
                                 const TableExport::Progress &progress = {});
    // The printed table into a PDF file, as the preview would print it; a title, when
    // given, takes the page header's centre. False, with why in error, when refused or failed.
    bool printToPdf(const QString &path, const QString &title, QString *error);
    // "数据追加" / "数据插入": the records of a .csv, .xls(x), .dbf or .db file into this
    // grid's table through its record rules.
    void importData(bool insert);
    // The open dialog: the file chosen ({} when cancelled); tests answer it here.
    using OpenChooser = std::function<QString(const QString &filter)>;
    void setOpenChooser(OpenChooser chooser) { m_chooseOpen = std::move(chooser); }
    void showClassDialog();
    // The cell and title fonts of the settings ("字体设置" keeps them per resource).
    void applyGridFonts();
    // "内容设置..." and "标题设置...": the font dialog; true when confirmed.
    bool chooseGridFont(GridFonts::Part part);
    // "视图": the view chooser; on OK the columns are built again.
    bool chooseView();
    void moveTo(int row);
    // Edit mode ("编辑"): the table takes typed input only while it is on. "添加", "修改"
    // and "编辑" turn it on; turning it off saves a pending edit first (false when the
    // user stays, or may not update).
    bool setEditMode(bool on) override;
    bool editMode() const override { return m_editMode; }
    // "取消": drops the pending edit or new record.
    void cancelEdit();
    // The classification pane's close button collapses it to nothing; the show button
    // brings back the last width (180 when that was 9 or less).
    void collapsePane();
    void restorePane();
    int paneWidth() const;
    // Saves a pending edit through the rules, or asks; false when the user stays.
    // askFirst: ask save, discard or stay before anything is saved (closing a window
    // with a new record the user has not finished).
    bool settleEdit(bool askFirst = false);
    // Runs when the window becomes the active one: the rules are set up afresh, and
    // unless an edit is pending, the records, their count, the tree and the footers (the
    // school list) are read again, as other windows may have changed them.
    void activated();
    // Takes the columns' titles and lists from the dictionary again (after its lists changed).
    void rebuildColumns() { applyColumns(); }

    // The record-window interface the shell talks to.
    int resourceId() const override { return m_session->resource().id; }
    QString resourceTitle() const override { return m_session->resource().title; }
    void finishLoading() override { m_session->waitLoaded(); }
    bool settle(SettleChoice choice) override;
    RightsRecord rights() const override;
    bool takesRecordCommands() const override { return !m_school; }
    RecordSource recordSource() const override;
    bool showQuery(const Condition &condition, const QString &orderBy, QString *error) override;
    bool showsQuery() const override { return m_queryShown; }
    bool showRow(int row) override;
    void reloadDetails() override { buildDetails(); }
    bool setCurrentValue(const QString &field, const QVariant &value, QString *error) override;

    // The data form that edits this grid's records for a resource with form editing:
    // "添加", "修改" and "详细" open it in the mode "add", "edit" or "display".
    using RecordEditor = std::function<void(TfrmDBGrid &grid, const QString &mode)>;
    void setRecordEditor(RecordEditor editor);
    // Runs the record editor in mode, then shows what it changed.
    void editInForm(const QString &mode);

Q_SIGNALS:
    void statusText(int panel, const QString &text);
    void editModeChanged(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWidgets();
    void buildActions();
    void buildPopupMenu();
    QAction *addAction(const QString &name, const QString &text, void (TfrmDBGrid::*slot)() = nullptr);
    void setUpRules();
    void applyEditable();
    QList<int> selectedRows() const;
    // Repaints after a record command that changed the records (or always, for a batch
    // that may have rolled back and re-read its keys).
    void afterCommand(bool changed, bool always = false);
    void applyColumns();
    void setUpClassification();
    void setUpSchoolMode();
    void setUpBirthdayMode();
    void applyRights();
    // "详细" with form editing, "统计" with statistics fields, the find bar as set.
    void showCommandsOfResource();
    void updateFooters(); // reads the values under the current condition
    void showFooters();   // puts them and the row labels into the footer
    void recordChanged();
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void headerClicked(int logical);
    void cellDoubleClicked(const QModelIndex &index);
    void enterPressed();
    void saveLayout();
    void restoreLayout();
    void setGridLines(bool horizontal, bool vertical);
    bool paneCollapsed() const;
    void reportFailure(const QString &text);
    // Whether the user has the right; the rules say so when not.
    bool mayUse(Right right);
    SaveChooser m_chooseSave;
    OpenChooser m_chooseOpen;
    void afterRequery();
    // Reads what the window shows again, unless an edit is pending.
    void reloadShown();
    void bindCommands();
    // What the session's worker hands in after the first screen: every key (the count,
    // the record followed), or a tree that could not be counted.
    void keysArrived();
    void classTreeFailed(const QString &reason);
    bool m_classSetUpPending = false; // the tree asked for by setUpClassification

    AppContext &m_ctx;
    std::unique_ptr<GridSession> m_session;
    std::unique_ptr<RecordCommands> m_commands;
    std::unique_ptr<GridPrinting> m_printing;
    bool m_rowLines = true;
    bool m_columnLines = true;
    QToolBar *m_toolBar = nullptr;
    QMenu *m_popup = nullptr;
    QSplitter *m_splitter = nullptr;
    QSplitter *m_masterDetail = nullptr;
    DetailArea *m_detailArea = nullptr;
    ClassificationPane *m_classPane = nullptr;
    FindBarWidget *m_findBar = nullptr;
    RetrievalPanel *m_retrieval = nullptr;
    BirthdayPanel *m_birthday = nullptr;
    SchoolPanel *m_school = nullptr;
    QTableView *m_table = nullptr;
    MultiLevelHeaderView *m_header = nullptr;
    GridCellDelegate *m_delegate = nullptr;
    GridBlobCommands *m_blobs = nullptr;
    FooterView *m_footer = nullptr;
    QLabel *m_recordLabel = nullptr;
    QLabel *m_remark = nullptr;
    QLabel *m_sortLabel = nullptr;
    QToolButton *m_showPane = nullptr;
    QHBoxLayout *m_tableRow = nullptr; // the table with the pane's show button
    QHash<QString, QAction *> m_actions;
    FooterResult m_footerValues;
    QString m_ruleSetUpError; // last one shown
    int m_lastPaneWidth = 180;
    Qt::KeyboardModifiers m_titleClickModifiers; // held when a title was last pressed
    bool m_moving = false;
    bool m_opened = false;
    bool m_activatedBefore = false;
    bool m_editMode = false;
    bool m_queryShown = false; // the rows are the query builder's result
    RecordEditor m_recordEditor;
};

} // namespace vek
