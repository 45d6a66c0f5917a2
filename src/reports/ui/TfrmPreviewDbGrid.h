#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabBar;
class QWidget;

namespace vek {

class Prompter;
class PreviewPage;
class TDBExpress;

// "打印预览": builds a report a moment after it opens (the panel "正在生成报表,请等待..."
// with a gauge and "取消"), then shows one page at a time; "打印" sends the pages from
// "起始页" to "结束页" as one job, or into a PDF file when no printer is installed.
class TfrmPreviewDbGrid : public QDialog {
    Q_OBJECT
public:
    TfrmPreviewDbGrid(TDBExpress &report, Prompter &prompter, QWidget *parent = nullptr);
    ~TfrmPreviewDbGrid() override;

    // Checks the report's source (a message titled "DBExpress Version 1.01" when it
    // cannot be printed), then shows the preview, maximised and modal.
    static bool Preview(TDBExpress &report, Prompter &prompter, QWidget *parent = nullptr);

    // How long after opening the building starts (1 s unless set; tests set 0).
    void setBuildDelay(int ms) { m_buildDelay = ms; }
    // Where "打印" asks for a PDF file, and whether a printer is installed: seams for
    // machines (and tests) without printers or someone to answer a file dialog.
    void setPdfFileChooser(std::function<QString()> chooser) { m_choosePdf = std::move(chooser); }
    void setPrinterCheck(std::function<bool()> check) { m_hasPrinter = std::move(check); }

    TDBExpress &report() const { return m_report; }
    void startBuild();
    bool isBuilding() const { return m_building; }
    void cancelBuild() { m_cancel = true; }
    int currentPage() const;
    void showPage(int page);
    void print();
    QString statusText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QPushButton *button(const QString &name, const QString &text);
    bool buildProgress(int done, int total);
    QString choosePdfFile();

    TDBExpress &m_report;
    Prompter &m_prompter;
    PreviewPage *m_page;
    QScrollArea *m_scroll;
    QTabBar *m_tab;
    QSpinBox *m_from;
    QSpinBox *m_to;
    QWidget *m_buildPanel;
    QProgressBar *m_gauge;
    QLabel *m_status;
    std::function<QString()> m_choosePdf;
    std::function<bool()> m_hasPrinter;
    int m_buildDelay = 1000;
    bool m_started = false;
    bool m_building = false;
    bool m_cancel = false;
    qint64 m_lastEvents = 0;
};

} // namespace vek
