#pragma once

#include "ReportLayout.h"
#include "ReportOptions.h"

#include <QFont>
#include <QPageLayout>
#include <QSizeF>
#include <QVector>
#include <memory>

class QPainter;
class QPagedPaintDevice;

namespace vek {

// A ruled table report of a grid's rows: the row model, its pages, and the drawing of a
// page for the preview, the printer and PDF alike. Pages are laid out in screen pixels
// (96 per inch) and scaled exactly to the device they are drawn on.
class TDBExpress {
public:
    static constexpr int AutoPageRecord = 1000;
    static constexpr double LogicalDpi = 96.0;

    TDBExpress();
    ~TDBExpress();

    // The source; the engine does not own it and it must outlive the built pages.
    void setSource(const ReportSource *source) { m_source = source; invalidate(); }
    const ReportSource *source() const { return m_source; }
    // Why the source cannot be printed (the message to show), or empty.
    QString sourceProblem() const;
    static QString messageCaption() { return QStringLiteral("DBExpress Version 1.01"); }

    // Settings. A setter refuses a value outside its range and keeps the old one.
    ReportControl activeControl() const { return m_activeControl; }
    void setActiveControl(ReportControl c) { m_activeControl = c; }
    QString title() const { return m_title; }
    void setTitle(const QString &t) { m_title = t; }
    QString subTitle() const { return m_subTitle; }
    void setSubTitle(const QString &t) { m_subTitle = t; }
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont &f) { m_titleFont = f; }
    QFont gridFont() const { return m_gridFont; }
    void setGridFont(const QFont &f);
    ReportPosition position() const { return m_position; }
    void setPosition(ReportPosition p) { m_position = p; }
    int offsetX() const { return m_offsetX; }
    bool setOffsetX(int v);
    int pageRecord() const { return m_pageRecord; }
    bool setPageRecord(int v);
    int startPageNo() const { return m_startPageNo; }
    bool setStartPageNo(int v);
    int gridColumn() const { return m_gridColumn; }
    bool setGridColumn(int v);
    ReportOptions options() const { return m_options; }
    void setOptions(ReportOptions o) { m_options = o; }
    ReportPen penWidth() const { return m_pen; }
    void setPenWidth(ReportPen p) { m_pen = p; }
    TitleUnderLine titleUnderLine() const { return m_underline; }
    void setTitleUnderLine(TitleUnderLine u) { m_underline = u; }
    bool mutiLine() const { return m_mutiLine; }
    void setMutiLine(bool on) { m_mutiLine = on; }
    bool sumTotal() const { return m_sumTotal; }
    void setSumTotal(bool on) { m_sumTotal = on; }
    QString sumTotalTitle() const { return m_sumTotalTitle; }
    void setSumTotalTitle(const QString &t) { m_sumTotalTitle = t; }
    QString label(int i) const { return m_labels.value(i - 1); } // 1 … 4
    void setLabel(int i, const QString &t);
    QString head() const { return m_head; }
    void setHead(const QString &t) { m_head = t; }
    QString foot() const { return m_foot; }
    void setFoot(const QString &t) { m_foot = t; }
    int range() const { return m_range; }
    bool setRange(int v);
    QString iniFileName() const { return m_iniFileName; }
    void setIniFileName(const QString &f) { m_iniFileName = f; }
    const PageDecor &decor() const { return m_decor; }
    void setDecor(const PageDecor &d) { m_decor = d; }
    // The paper; A4 portrait without margins unless set.
    QPageLayout pageLayout() const { return m_pageLayout; }
    void setPageLayout(const QPageLayout &layout) { m_pageLayout = layout; }
    // The measurer of the grid's font; a caller may give its own (tests do).
    void setMeasurer(std::shared_ptr<TextMeasurer> m) { m_measurer = std::move(m); }
    const TextMeasurer &measurer() const { return *m_measurer; }

    // Builds the row model and cuts it into pages; false when stopped by progress (the
    // records made so far are kept and can be printed).
    bool build(const ReportLayout::Progress &progress = {});
    bool isBuilt() const { return bool(m_layout); }
    const ReportLayout *layout() const { return m_layout.get(); }
    // The page in logical units.
    QSizeF pageSize() const;
    // Data lines a page holds: PageRecord, or worked out from the page height.
    int linesPerPage() const { return m_linesPerPage; }
    int pageCount() const { return m_pages.size(); }
    // The data lines page p (1-based) shows.
    QList<ReportLayout::Line> pageLines(int page) const;
    int firstLineOfPage(int page) const { return m_pages.value(page - 1).first; }
    // Column edges from the table's left edge: x(0) = 0 … x(last).
    QVector<double> columnPositions() const;
    double tableLeft() const;

    // Where a drawn page's table lies, from the paper's top.
    struct DrawnPage {
        double tableTop = 0;
        double titlesBottom = 0; // below the column titles
        double tableBottom = 0;
    };
    // Draws page p in logical units on a painter already scaled to them.
    DrawnPage drawPage(QPainter &painter, int page) const;
    // Pages from … to on the device as one document; false when nothing could be drawn.
    bool print(QPagedPaintDevice &device, int from, int to) const;
    // The same pages into a PDF file, written under a temporary name and renamed.
    bool writePdf(const QString &path, int from, int to, QString *error = nullptr) const;

    // A Song font at a size in points, as pixels of the page.
    static QFont songFont(int points, bool bold = false);
    static QFont logicalFont(QFont f);

private:
    struct Span {
        int first = 0;
        int count = 0;
    };
    void invalidate() { m_layout.reset(); m_pages.clear(); }
    void paginate();
    double textBlockHeight(const QString &text) const;
    // Draws the title, sub-title and upper labels when given a painter; the table's top.
    double drawHead(QPainter *painter) const;
    // How far down a page the table may reach: above the page number and foot.
    double tableLimit() const;

    const ReportSource *m_source = nullptr;
    std::unique_ptr<ReportLayout> m_layout;
    std::shared_ptr<TextMeasurer> m_measurer;
    QVector<Span> m_pages;
    int m_linesPerPage = 1;
    bool m_afterOnOwnPage = false;

    ReportControl m_activeControl = ReportControl::DbGrid;
    QString m_title = QStringLiteral("VEK2000 数据报表");
    QString m_subTitle;
    QFont m_titleFont;
    QFont m_gridFont;
    ReportPosition m_position = ReportPosition::Default;
    int m_offsetX = 30;
    int m_pageRecord = AutoPageRecord;
    int m_startPageNo = 1;
    int m_gridColumn = 1;
    ReportOptions m_options = ReportOption::GridTitle | ReportOption::VLine | ReportOption::PageCode
        | ReportOption::ExpTitle | ReportOption::NullValueOutput;
    ReportPen m_pen = ReportPen::Thin;
    TitleUnderLine m_underline = TitleUnderLine::None;
    bool m_mutiLine = true;
    bool m_sumTotal = false;
    QString m_sumTotalTitle = QStringLiteral("合计");
    QStringList m_labels = {QString(), QString(), QString(), QString()};
    QString m_head = QStringLiteral("VEK2000 通用信息管理平台");
    QString m_foot = QStringLiteral("VEK2000 通用信息管理平台  技术支持：系统管理员");
    int m_range = 0;
    QString m_iniFileName = QStringLiteral("tyreport.ini");
    PageDecor m_decor;
    QPageLayout m_pageLayout;

};

} // namespace vek
