#pragma once

#include "analysis/CrossTab.h"

#include <QDialog>
#include <functional>

class QChartView;
class QCheckBox;
class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QHBoxLayout;

namespace vek {

struct AppContext;
class PivotModel;
class RecordWindow;

// "统计分析": the user picks grouping fields ("输出字段") and sums or counts ("统计列表")
// of the current record window's table; "确认" runs one grouping query and shows it as a
// pivot table, whose dimensions move between rows and columns, with a chart.
class TfrmCrosstab : public QDialog {
    Q_OBJECT
public:
    // Throws DbError when the table's fields cannot be read.
    TfrmCrosstab(AppContext &ctx, CrossTab cross, QWidget *parent = nullptr);

    // For the rows of the current window, modally.
    static void ShowCrossTable(AppContext &ctx, RecordWindow &window, QWidget *parent);

    // The lists as shown, and the moves a user makes between them.
    QStringList selectable() const;
    QStringList aggregatable() const;
    QStringList outputs() const;
    QStringList aggregates() const;
    void addOutput(const QString &field);
    void removeOutput(const QString &field);
    void addAggregate(const QString &field, CrossAggregate::Kind kind);
    void removeAggregate(const QString &entry);
    // "确认": false when a list is empty or the query failed (said so).
    bool run();
    bool showingResult() const;
    PivotModel &pivot() { return *m_pivot; }
    void toggleChart();
    bool chartShown() const;
    // "Excel": the pivot into a workbook, after "是否确定要保存统计分析数据到Excel中?".
    // False when not written (declined, cancelled, or the reason shown).
    bool exportExcel();
    // Where the workbook goes: a save dialog unless replaced (tests).
    void setFileChooser(std::function<QString()> choose) { m_chooseFile = std::move(choose); }

private:
    void setUpLists();
    void updateArrows();
    void rebuildPivotBar();
    void fillChart();

    AppContext &m_ctx;
    CrossTab m_cross;
    QStackedWidget *m_stack = nullptr;
    QListWidget *m_selectable = nullptr;
    QListWidget *m_aggregatable = nullptr;
    QListWidget *m_outputs = nullptr;
    QListWidget *m_aggregates = nullptr;
    QPushButton *m_arrows[4] = {};
    QMenu *m_kindMenu = nullptr;
    QAction *m_sumAction = nullptr;
    QCheckBox *m_autoLoad = nullptr;
    QHBoxLayout *m_pivotBar = nullptr;
    QTableView *m_table = nullptr;
    QChartView *m_chart = nullptr;
    PivotModel *m_pivot = nullptr;
    std::function<QString()> m_chooseFile;
};

} // namespace vek
