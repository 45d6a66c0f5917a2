#pragma once

#include "form/FormSession.h"
#include "grid/ui/RecordWindow.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QVBoxLayout;

namespace vek {

class DetailArea;
class FormEntryAids;
class FormBlobBoxes;
class FormFieldBinder;

// A data form: one record of a table at a time as a card, one control per field on one or
// more pages, laid out by the resource's layout text (positions it lacks are placed
// automatically). Opened as a resource of its own (its own query on the resource's table)
// or as a grid's record editor on the grid's records, so what is typed here is the grid's
// current record. Shown modally either way; nothing typed is lost on moving, closing or
// leaving: a pending edit is settled first.
class TfrmMdiChildNew : public QDialog, public ActionRecordWindow {
    Q_OBJECT
public:
    // shared: the grid's session when the form edits a grid's records; mode "add", "edit",
    // "display" or empty.
    TfrmMdiChildNew(AppContext &ctx, FormResource resource, GridSession *shared = nullptr, QString mode = {},
                    QWidget *parent = nullptr);
    ~TfrmMdiChildNew() override;

    // Opens the records and builds the card. Throws DbError and VekError.
    void open();

    // Opens the form of a resource modally over its own records; the failure is told.
    static void openResource(AppContext &ctx, const GridResource &resource, QWidget *parent = nullptr);
    // Opens a form fresh from the new data window wizard: laid out with its margins, the
    // design tool bar shown.
    static void openNew(AppContext &ctx, const GridResource &resource, const FormMargins &margins,
                        QWidget *parent = nullptr);
    // Opens the form of the grid's resource modally on the grid's records, in mode.
    static void editGridRecord(AppContext &ctx, GridSession &grid, const QString &mode, QWidget *parent = nullptr);

    FormSession &session() { return *m_session; }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QWidget *control(const QString &field) const;
    QTabWidget *pages() const { return m_tabs; }
    DetailArea *detailArea() const { return m_details; }
    // Builds the detail pages of the resource again (after the link editor).
    void buildDetails();
    QString statusText(int panel) const;

    // Commands.
    void moveTo(int row);
    void addRecord();
    void editRecord();
    void deleteRecord();
    void cancelEdit();
    // The picture and attachment boxes' commands.
    FormBlobBoxes &blobBoxes() const { return *m_blobBoxes; }
    bool saveRecord();
    void refreshRecords();
    // "确认": saves the record and closes with the accepted result.
    void confirm();

    // Where the entry aids of a field are attached once its control is made.
    void attachEntryAids(QWidget *control, const PlannedField &field);

    // The record-window interface.
    int resourceId() const override { return m_session->resource().grid.id; }
    QString resourceTitle() const override { return m_session->resource().grid.title; }
    void finishLoading() override { m_session->grid().waitLoaded(); }
    bool settle(SettleChoice choice) override;
    bool editMode() const override;
    bool setEditMode(bool on) override;
    RightsRecord rights() const override;
    RecordSource recordSource() const override;
    bool showQuery(const Condition &condition, const QString &orderBy, QString *error) override;
    bool showsQuery() const override { return m_queryShown; }
    bool showRow(int row) override;
    void reloadDetails() override { buildDetails(); }

    void done(int result) override;

Q_SIGNALS:
    void recordShown();

private:
    void build();
    void buildCommands();
    void buildMenu(QVBoxLayout *root);
    void buildCard(QVBoxLayout *column);
    QToolBar *buildDesignBar();
    void buildPage(QWidget *panel, int page);
    void applyRights();
    void applyMode();
    void showRecord();
    void showState();
    bool beginEdit();
    bool askToClose();
    void writeClosingSettings();
    QAction *addAction(const QString &name, const QString &text, const QString &hint = {});

    AppContext &m_ctx;
    std::unique_ptr<FormSession> m_session;
    QString m_mode;
    FormFieldBinder *m_binder = nullptr;
    FormBlobBoxes *m_blobBoxes = nullptr;
    FormEntryAids *m_aids = nullptr; // lookups, search lists, ranges, dates, calculated fields
    bool m_queryShown = false;       // the records are the query builder's result
    QToolBar *m_bar = nullptr;
    QToolBar *m_confirmBar = nullptr;
    QToolBar *m_navigator = nullptr;
    QTabWidget *m_tabs = nullptr;
    DetailArea *m_details = nullptr; // the detail pages below the card
    QStatusBar *m_status = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_count = nullptr;
    QHash<QString, QAction *> m_actions;
    QList<QWidget *> m_panels;
    bool m_closing = false;
};

} // namespace vek
