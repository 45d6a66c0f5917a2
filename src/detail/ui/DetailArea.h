#pragma once

#include "detail/DetailSet.h"

#include <QWidget>
#include <memory>

class QTabWidget;
class QTableView;
class QTimer;

namespace vek {

struct AppContext;
class RecordSet;

// The detail pages below a master's records, shared by the grid window and the data
// form: one tab a detail table, each a table with a line of commands. The master's
// moves are followed after a short pause, so holding an arrow key reads the details
// once, for the record it stops on; only the tab on screen is read then.
class DetailArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFollowDelayMs = 50;

    explicit DetailArea(AppContext &ctx, QWidget *parent = nullptr);
    ~DetailArea() override;

    // Builds the pages of the resource and follows master's current record; the area
    // shows only when there is a page. The failure to read the links is told.
    void build(int resourceId, RecordSet *master);
    // Stops listening to the master (before it goes).
    void detachMaster();
    // The master's record (or its state) changed: follow it after the pause.
    void masterChanged();
    // Follows at once (the pause ran out, or a test).
    void followNow();
    bool followPending() const;
    // Saves what is being typed in a detail page; false when it is refused (told).
    bool settle();

    DetailSet &details() { return *m_details; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *tableOf(int page) const;

private:
    void buildPage(int i);
    void clearTabs();
    void refreshPage(int i);
    void addRow();
    void saveRow();
    void cancelRow();
    void deleteRow();
    int currentPage() const;

    AppContext &m_ctx;
    std::unique_ptr<DetailSet> m_details;
    RecordSet *m_master = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTimer *m_timer = nullptr;
    quint64 m_newHook = 0, m_commitHook = 0;
    bool m_followAfterSettle = false; // the master moved while a refused row was on screen
};

} // namespace vek
