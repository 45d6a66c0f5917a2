#pragma once

#include "reports/ReportOptions.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QTextEdit;

namespace vek {

class Prompter;

// "表格打印设置": the three texts above and below every page and their fonts, and the
// texts printed before and after the table. Works on a copy; "确认" hands it back.
class TfrmPrintSet : public QDialog {
    Q_OBJECT
public:
    TfrmPrintSet(const PageDecor &decor, Prompter &prompter, QWidget *parent = nullptr);

    PageDecor decor() const { return m_decor; }
    // Seams for a font dialog and a file dialog nobody answers in tests.
    void setFontChooser(std::function<std::optional<QFont>(const QFont &)> f) { m_chooseFont = std::move(f); }
    void setFileChooser(std::function<QString()> f) { m_chooseFile = std::move(f); }

    // "插入页码": "&[page]" into the header or footer box last in use.
    void insertPageCode();
    // "插入文件": an RTF or text file into the text before (or after) the table.
    bool insertFile(bool before);
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *memo(const QString &name);
    QLabel *fontPanel(const QString &name);
    QWidget *textPage(QTextEdit *edit, const QString &caption, const QString &buttonName, bool before);
    void chooseFont(bool header);
    void showFont(QLabel *panel, const QFont &font);

    PageDecor m_decor;
    Prompter &m_prompter;
    QPlainTextEdit *m_header[3];
    QPlainTextEdit *m_footer[3];
    QPlainTextEdit *m_lastMemo;
    QLabel *m_headerFont;
    QLabel *m_footerFont;
    QTextEdit *m_before;
    QTextEdit *m_after;
    std::function<std::optional<QFont>(const QFont &)> m_chooseFont;
    std::function<QString()> m_chooseFile;
};

} // namespace vek
