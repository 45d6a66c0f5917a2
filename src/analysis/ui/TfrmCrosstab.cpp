/*
 * Builds a two-page dialog on a stacked widget: page 0 moves the table's fields into grouping
 * fields ("输出字段") and sum or count entries ("统计列表"), and page 1 shows the result as a pivot table
 * with a bar chart. Each move takes the text out of its source list, so a field sits on only one
 * side of each list pair. run() parses the lists into a CrossSetup, runs it through CrossTab,
 * gives the result to PivotModel and stores the setup in the ini file. Each model reset rebuilds
 * the dimension buttons and the chart, and exportExcel writes the pivot through PivotReportSource.
 */
#include "TfrmCrosstab.h"

#include "PivotReportSource.h"
#include "analysis/PivotModel.h"
#include "grid/ui/RecordWindow.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "reports/TableExport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace vek {

namespace {

// Indexes into m_arrows, in the order the constructor creates the four arrow buttons.
enum Arrow { ToOutput, FromOutput, ToAggregate, FromAggregate };

// Returns every item's text from top to bottom; the public list getters and run() read the lists
// through this.
QStringList itemsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Removes and deletes the first item whose text matches exactly; when nothing matches it does
// nothing, so callers may pass a name the list lacks.
void takeText(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty())
        delete list->takeItem(list->row(found.first()));
}

// Puts a new list inside a captioned group box, adds the box to into and returns the list.
QListWidget *listIn(QWidget *parent, const QString &caption, QLayout *into)
{
    auto *box = new QGroupBox(caption, parent);
    auto *list = new QListWidget(box);
    (new QVBoxLayout(box))->addWidget(list);
    into->addWidget(box);
    return list;
}

} // namespace

// The setup page is added to the stack first (index 0) and the result page second (index 1); run()
// and showingResult() depend on that order.
TfrmCrosstab::TfrmCrosstab(AppContext &ctx, CrossTab cross, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_cross(std::move(cross))
{
    setWindowTitle(QStringLiteral("统计分析"));
    resize(760, 520);
    auto *layout = new QVBoxLayout(this);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    // Setting up.
    auto *setup = new QGroupBox(QStringLiteral("统计分析条件设置"), m_stack);
    auto *setupLayout = new QVBoxLayout(setup);
    auto *lists = new QHBoxLayout;
    m_selectable = listIn(setup, QStringLiteral("可选择字段"), lists);
    auto *outputArrows = new QVBoxLayout;
    m_arrows[ToOutput] = new QPushButton(QStringLiteral(">"), setup);
    m_arrows[FromOutput] = new QPushButton(QStringLiteral("<"), setup);
    outputArrows->addStretch();
    outputArrows->addWidget(m_arrows[ToOutput]);
    outputArrows->addWidget(m_arrows[FromOutput]);
    outputArrows->addStretch();
    lists->addLayout(outputArrows);
    m_outputs = listIn(setup, QStringLiteral("输出字段"), lists);
    m_aggregatable = listIn(setup, QStringLiteral("统计字段"), lists);
    auto *aggregateArrows = new QVBoxLayout;
    m_arrows[ToAggregate] = new QPushButton(QStringLiteral(">"), setup);
    m_arrows[FromAggregate] = new QPushButton(QStringLiteral("<"), setup);
    aggregateArrows->addStretch();
    aggregateArrows->addWidget(m_arrows[ToAggregate]);
    aggregateArrows->addWidget(m_arrows[FromAggregate]);
    aggregateArrows->addStretch();
    lists->addLayout(aggregateArrows);
    m_aggregates = listIn(setup, QStringLiteral("统计列表"), lists);
    setupLayout->addLayout(lists, 1);
    auto *setupButtons = new QHBoxLayout;
    m_autoLoad = new QCheckBox(QStringLiteral("自动调用最近一次条件设置"), setup);
    // The flag is stored per table, and setUpLists() reads the checkbox, so the box must be set
    // before setUpLists() runs at the end of the constructor.
    m_autoLoad->setChecked(CrossTab::autoLoad(m_ctx.ini, m_cross.table()));
    auto *confirm = new QPushButton(QStringLiteral("确认"), setup);
    auto *cancel = new QPushButton(QStringLiteral("取消"), setup);
    setupButtons->addWidget(m_autoLoad);
    setupButtons->addStretch();
    setupButtons->addWidget(confirm);
    setupButtons->addWidget(cancel);
    setupLayout->addLayout(setupButtons);
    m_stack->addWidget(setup);

    // Each action reads the current item of "统计字段" when it fires, not when the menu opened; the
    // "求和" action's enabled state is set just before the menu pops up.
    m_kindMenu = new QMenu(this);
    m_sumAction = m_kindMenu->addAction(QStringLiteral("求和"), this, [this] {
        if (QListWidgetItem *i = m_aggregatable->currentItem())
            addAggregate(i->text(), CrossAggregate::Kind::Sum);
    });
    m_kindMenu->addAction(QStringLiteral("计数"), this, [this] {
        if (QListWidgetItem *i = m_aggregatable->currentItem())
            addAggregate(i->text(), CrossAggregate::Kind::Count);
    });

    // Showing.
    auto *result = new QWidget(m_stack);
    auto *resultLayout = new QVBoxLayout(result);
    m_pivotBar = new QHBoxLayout;
    resultLayout->addLayout(m_pivotBar);
    m_pivot = new PivotModel(this);
    m_table = new QTableView(result);
    m_table->setModel(m_pivot);
    m_table->setToolTip(QStringLiteral("拖动表格兰色的标题栏重新排列统计结果"));
    m_table->horizontalHeader()->setDefaultSectionSize(90);
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultLayout->addWidget(m_table, 1);
    m_chart = new QChartView(result);
    m_chart->setRenderHint(QPainter::Antialiasing);
    // The chart stays hidden until toggled, but fillChart() still rebuilds it on every model
    // reset, so it is up to date when first shown.
    m_chart->setVisible(false);
    resultLayout->addWidget(m_chart, 1);
    auto *resultButtons = new QHBoxLayout;
    auto *chartButton = new QPushButton(QStringLiteral("统计图"), result);
    auto *excel = new QPushButton(QStringLiteral("Excel"), result);
    excel->setToolTip(QStringLiteral("统计值到Excel文件"));
    auto *close = new QPushButton(QStringLiteral("关闭"), result);
    resultButtons->addWidget(chartButton);
    resultButtons->addWidget(excel);
    resultButtons->addStretch();
    resultButtons->addWidget(close);
    resultLayout->addLayout(resultButtons);
    m_stack->addWidget(result);

    connect(m_arrows[ToOutput], &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *i = m_selectable->currentItem())
            addOutput(i->text());
    });
    connect(m_arrows[FromOutput], &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *i = m_outputs->currentItem())
            removeOutput(i->text());
    });
    // "求和" is enabled only when the field is summable; addAggregate() checks this again, so a
    // direct call cannot add a sum over a field that cannot be summed.
    connect(m_arrows[ToAggregate], &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *i = m_aggregatable->currentItem()) {
            m_sumAction->setEnabled(m_cross.isSummable(i->text()));
            m_kindMenu->popup(QCursor::pos());
        }
    });
    connect(m_arrows[FromAggregate], &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *i = m_aggregates->currentItem())
            removeAggregate(i->text());
    });
    // A change of current row in any of the four lists re-evaluates all four arrows.
    for (QListWidget *list : {m_selectable, m_aggregatable, m_outputs, m_aggregates})
        connect(list, &QListWidget::currentRowChanged, this, &TfrmCrosstab::updateArrows);
    connect(confirm, &QPushButton::clicked, this, &TfrmCrosstab::run);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(chartButton, &QPushButton::clicked, this, &TfrmCrosstab::toggleChart);
    connect(excel, &QPushButton::clicked, this, &TfrmCrosstab::exportExcel);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // On each pivot reset the dimension buttons and the chart are rebuilt from the new layout.
    connect(m_pivot, &QAbstractItemModel::modelReset, this, [this] {
        rebuildPivotBar();
        fillChart();
    });
    // Runs last, after the checkbox is set and the signals are connected, so the arrow states
    // match the filled lists.
    setUpLists();
}

// Nothing is shown for an invalid source. A DbError while reading the fields is reported and no
// dialog opens. The unique_ptr owns the dialog and destroys it after exec() returns.
void TfrmCrosstab::ShowCrossTable(AppContext &ctx, RecordWindow &window, QWidget *parent)
{
    const RecordSource source = window.recordSource();
    if (!source.isValid())
        return;
    std::unique_ptr<TfrmCrosstab> dlg;
    try {
        dlg = std::make_unique<TfrmCrosstab>(ctx, CrossTab(ctx.db, source.table, source.rows, source.dictionary), parent);
    } catch (const DbError &e) {
        ctx.prompter.error(e.message());
        return;
    }
    dlg->exec();
}

// Both source lists receive every field. With auto-load on, the last saved setup is put back, and
// its fields are taken out of the source lists. A saved name missing from a source list is still
// added to the target list, because takeText() ignores it.
void TfrmCrosstab::setUpLists()
{
    const QStringList fields = m_cross.fields();
    m_selectable->clear();
    m_aggregatable->clear();
    m_outputs->clear();
    m_aggregates->clear();
    m_selectable->addItems(fields);
    m_aggregatable->addItems(fields);
    if (m_autoLoad->isChecked()) {
        const CrossSetup last = CrossTab::readSetup(m_ctx.ini, m_cross.table());
        for (const QString &f : last.outputs) {
            m_outputs->addItem(f);
            takeText(m_selectable, f);
        }
        for (const CrossAggregate &a : last.aggregates) {
            m_aggregates->addItem(a.text());
            takeText(m_aggregatable, a.field);
        }
    }
    updateArrows();
}

// An arrow is enabled only while its source list has a current item.
void TfrmCrosstab::updateArrows()
{
    m_arrows[ToOutput]->setEnabled(m_selectable->currentItem() != nullptr);
    m_arrows[FromOutput]->setEnabled(m_outputs->currentItem() != nullptr);
    m_arrows[ToAggregate]->setEnabled(m_aggregatable->currentItem() != nullptr);
    m_arrows[FromAggregate]->setEnabled(m_aggregates->currentItem() != nullptr);
}

QStringList TfrmCrosstab::selectable() const { return itemsOf(m_selectable); }
QStringList TfrmCrosstab::aggregatable() const { return itemsOf(m_aggregatable); }
QStringList TfrmCrosstab::outputs() const { return itemsOf(m_outputs); }
QStringList TfrmCrosstab::aggregates() const { return itemsOf(m_aggregates); }

// A field not in "可选择字段" is ignored, so it cannot be output twice; the new entry becomes current
// so "<" can take it back at once.
void TfrmCrosstab::addOutput(const QString &field)
{
    if (m_selectable->findItems(field, Qt::MatchExactly).isEmpty())
        return;
    takeText(m_selectable, field);
    m_outputs->addItem(field);
    m_outputs->setCurrentRow(m_outputs->count() - 1);
    updateArrows();
}

// The field goes back to the end of "可选择字段", not to its earlier place.
void TfrmCrosstab::removeOutput(const QString &field)
{
    if (m_outputs->findItems(field, Qt::MatchExactly).isEmpty())
        return;
    takeText(m_outputs, field);
    m_selectable->addItem(field);
    updateArrows();
}

// Count accepts any field, while sum needs isSummable(). The entry is stored as
// CrossAggregate::text(), which removeAggregate() and run() parse back into a kind and a field.
void TfrmCrosstab::addAggregate(const QString &field, CrossAggregate::Kind kind)
{
    if (m_aggregatable->findItems(field, Qt::MatchExactly).isEmpty())
        return;
    if (kind == CrossAggregate::Kind::Sum && !m_cross.isSummable(field))
        return;
    takeText(m_aggregatable, field);
    m_aggregates->addItem(CrossAggregate{kind, field}.text());
    m_aggregates->setCurrentRow(m_aggregates->count() - 1);
    updateArrows();
}

// The entry is removed even when it does not parse, but only a parsed entry gives its field back
// to "统计字段".
void TfrmCrosstab::removeAggregate(const QString &entry)
{
    const auto a = CrossAggregate::parse(entry);
    takeText(m_aggregates, entry);
    if (a)
        m_aggregatable->addItem(a->field);
    updateArrows();
}

// Outputs are checked before aggregates, and focus goes to the source list that needs a pick.
// Entries that fail to parse are left out of the setup instead of stopping the run.
bool TfrmCrosstab::run()
{
    if (m_outputs->count() == 0) {
        m_ctx.prompter.message(Prompter::systemCaption(), QStringLiteral("要输出的字段不能为空!"), Prompter::Icon::Warning);
        m_selectable->setFocus();
        return false;
    }
    if (m_aggregates->count() == 0) {
        m_ctx.prompter.message(Prompter::systemCaption(), QStringLiteral("没有选择统计字段!"), Prompter::Icon::Warning);
        m_aggregatable->setFocus();
        return false;
    }
    CrossSetup setup;
    setup.outputs = outputs();
    for (const QString &entry : aggregates())
        if (const auto a = CrossAggregate::parse(entry))
            setup.aggregates << *a;
    // When the query throws, the message is shown, the page stays on setup and the setup is not
    // written.
    try {
        m_pivot->setResult(m_cross.run(setup));
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    // Kept only once it ran.
    if (!CrossTab::writeSetup(m_ctx.ini, m_cross.table(), setup, m_autoLoad->isChecked()))
        m_ctx.prompter.error(m_ctx.ini.lastError());
    // Switches to the result page; an ini write failure is reported but does not stop the switch.
    m_stack->setCurrentIndex(1);
    return true;
}

bool TfrmCrosstab::showingResult() const
{
    return m_stack->currentIndex() == 1;
}

// takeAt(0) until empty deletes the old buttons and the trailing stretch, whose widget() is null.
// Each button captures its index and side when built. With dimensions {A, B} and A on rows, A
// shows "A ↓", and clicking it calls moveDimension(0, false).
void TfrmCrosstab::rebuildPivotBar()
{
    while (QLayoutItem *item = m_pivotBar->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A button a dimension: pressed, it moves to the other side.
    const QStringList dims = m_pivot->result().dimensions;
    for (int d = 0; d < dims.size(); ++d) {
        const bool onRows = m_pivot->rowDimensions().contains(d);
        auto *b = new QToolButton(this);
        b->setText(dims[d] + (onRows ? QStringLiteral(" ↓") : QStringLiteral(" →")));
        b->setToolTip(onRows ? QStringLiteral("移到列") : QStringLiteral("移到行"));
        connect(b, &QToolButton::clicked, this, [this, d, onRows] { m_pivot->moveDimension(d, !onRows); });
        m_pivotBar->addWidget(b);
    }
    m_pivotBar->addStretch();
}

void TfrmCrosstab::fillChart()
{
    // The first aggregate of each row, without the totals.
    auto *chart = new QChart;
    // When row dimensions exist, the last pivot row is left out as the totals row: with 5 rows, 4
    // categories remain. Columns come in groups of one column per measure, and one group is
    // dropped when column dimensions exist: 2 measures over 8 columns give 8/2−1 = 3 bar sets.
    // With no measures there are no sets.
    const int rows = m_pivot->rowCount() - (m_pivot->rowDimensions().isEmpty() ? 0 : 1);
    const int measures = int(m_pivot->result().measures.size());
    const int columns = measures > 0 ? m_pivot->columnCount() / measures - (m_pivot->columnDimensions().isEmpty() ? 0 : 1) : 0;
    auto *series = new QBarSeries(chart);
    QStringList categories;
    for (int r = 0; r < rows; ++r)
        categories << m_pivot->headerData(r, Qt::Vertical).toString();
    for (int c = 0; c < columns; ++c) {
        // Each bar set uses the first measure column of group c: with 2 measures, group 1 reads
        // column 2.
        auto *set = new QBarSet(m_pivot->headerData(c * measures, Qt::Horizontal).toString());
        for (int r = 0; r < rows; ++r)
            *set << m_pivot->cellValue(r, c * measures);
        series->append(set);
    }
    chart->addSeries(series);
    auto *x = new QBarCategoryAxis(chart);
    x->append(categories);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis(chart);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // The title is the first measure's name, or empty when there are none.
    chart->setTitle(m_pivot->result().measures.value(0));
    // The new chart is installed before the old one is deleted; on the first call old may be null,
    // and deleting null does nothing.
    QChart *old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

void TfrmCrosstab::toggleChart()
{
    // When shown, raise() puts the chart above its siblings on the result page.
    m_chart->setVisible(!m_chart->isVisible());
    if (m_chart->isVisible())
        m_chart->raise();
}

bool TfrmCrosstab::chartShown() const
{
    // isHidden() reads the chart's own flag, so the answer is right even while the dialog itself
    // is not on screen.
    return !m_chart->isHidden();
}

// The steps are: confirm, then choose a file (the injected chooser, or a save dialog that suggests
// the table's name), then let fileNameFor() settle the final path for xlsx. A cancelled write ends
// quietly, while any other failure shows the path and reason. It returns true once written,
// whether or not the user opens the file.
bool TfrmCrosstab::exportExcel()
{
    if (!m_ctx.prompter.confirm(QStringLiteral("是否确定要保存统计分析数据到Excel中?")))
        return false;
    const QString chosen = m_chooseFile ? m_chooseFile()
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("Excel"), m_cross.table(),
                                                                       QStringLiteral("Excel文件(*.xlsx)"));
    if (chosen.isEmpty())
        return false;
    const QString path = TableExport::fileNameFor(chosen, TableExport::Format::Xlsx);
    const PivotReportSource source(*m_pivot);
    const TableExport::Result r = TableExport::write(source, TableExport::Format::Xlsx, path);
    if (!r.ok) {
        if (!r.cancelled)
            m_ctx.prompter.error(QStringLiteral("文件未能生成：%1\n%2").arg(path, r.error));
        return false;
    }
    if (m_ctx.prompter.question(QStringLiteral("系统提示！"), path + QStringLiteral("文件已生成!打开吗？"),
                                Prompter::Buttons::YesNo, Prompter::Icon::Information)
        == Prompter::Answer::Yes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return true;
}

} // namespace vek
