/*
 * Edits a copy of a page decor in a tabbed dialog. The header and footer pages each hold three
 * plain-text boxes and a font panel; the start and end pages hold rich-text editors that take
 * typing or an inserted file. The constructor fills every box from the given decor. A chosen font
 * goes into the copy at once, but the texts are read back only in confirm, so a cancelled dialog
 * leaves the copy's texts as loaded. The event filter tracks the box last in use for
 * insertPageCode and opens the font chooser when a font panel is double-clicked.
 */
#include "TfrmPrintSet.h"

#include "platform/OutsideText.h"
#include "platform/Prompter.h"
#include "platform/ui/DialogButtons.h"
#include "reports/RtfText.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vek {

namespace {

// A text box's content as the decor keeps it: empty when nothing is typed.
QString richText(const QTextEdit *edit)
{
    // Only whitespace counts as nothing typed, so an editor holding blanks or line breaks gives a
    // null string instead of the HTML document wrapper that toHtml returns even for an empty
    // editor.
    return edit->toPlainText().trimmed().isEmpty() ? QString() : edit->toHtml();
}

void setRichText(QTextEdit *edit, const QString &text)
{
    // Stored texts are either HTML written by confirm or plain text; Qt::mightBeRichText judges by
    // tag-like markup, so text without tags is loaded verbatim.
    if (Qt::mightBeRichText(text))
        edit->setHtml(text);
    else
        edit->setPlainText(text);
}

} // namespace

TfrmPrintSet::TfrmPrintSet(const PageDecor &decor, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_decor(decor), m_prompter(prompter)
{
    setObjectName(QStringLiteral("TfrmPrintSet"));
    setWindowTitle(QStringLiteral("表格打印设置"));
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pages"));

    // Header and footer pages: left, centre and right texts and a font panel.
    auto triplePage = [this](QPlainTextEdit **boxes, const char *prefix, const QStringList &texts, QLabel **panel,
                             const QFont &font) {
        // The page is created without a parent; addTab takes it into the tab widget.
        auto *page = new QWidget;
        auto *grid = new QGridLayout(page);
        const char *captions[] = {"左部", "中部", "右部"};
        const char *names[] = {"Left", "Center", "Right"};
        // Column i holds the caption, then the box; object names join the prefix and the position,
        // e.g. "headerLeft" or "footerRight".
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), page), 0, i);
            boxes[i] = memo(QString::fromLatin1(prefix) + QString::fromLatin1(names[i]));
            // Blocked so that cursorPositionChanged from setPlainText does not make each freshly
            // filled box the box last in use.
            const QSignalBlocker quiet(boxes[i]);
            boxes[i]->setPlainText(texts.at(i));
            grid->addWidget(boxes[i], 1, i);
        }
        *panel = fontPanel(QString::fromLatin1(prefix) + QStringLiteral("Font"));
        showFont(*panel, font);
        grid->addWidget(new QLabel(QStringLiteral("字体"), page), 2, 0);
        // The font panel spans all three columns of row 3, under the boxes.
        grid->addWidget(*panel, 3, 0, 1, 3);
        return page;
    };
    tabs->addTab(triplePage(m_header, "header", {decor.headerLeft, decor.headerCenter, decor.headerRight},
                            &m_headerFont, decor.headerFont),
                 QStringLiteral("页头"));
    m_before = new QTextEdit(this);
    m_before->setObjectName(QStringLiteral("beforeText"));
    setRichText(m_before, decor.before);
    tabs->addTab(textPage(m_before, QStringLiteral("表格打印前输出的内容"), QStringLiteral("insertBeforeFile"), true),
                 QStringLiteral("开始"));
    m_after = new QTextEdit(this);
    m_after->setObjectName(QStringLiteral("afterText"));
    setRichText(m_after, decor.after);
    tabs->addTab(textPage(m_after, QStringLiteral("表格打印后输出的内容"), QStringLiteral("insertAfterFile"), false),
                 QStringLiteral("结束"));
    // The footer page is built before it is added so that the page-code button can go into its
    // grid at row 4, column 2, under the right-hand box.
    QWidget *footer = triplePage(m_footer, "footer", {decor.footerLeft, decor.footerCenter, decor.footerRight},
                                 &m_footerFont, decor.footerFont);
    auto *pageCode = new QPushButton(QStringLiteral("插入页码"), footer);
    pageCode->setObjectName(QStringLiteral("insertPageCode"));
    pageCode->setToolTip(QStringLiteral("页码格式为：&[page] 如： 第&[page] 页"));
    pageCode->setFocusPolicy(Qt::NoFocus); // the box in use keeps the focus
    connect(pageCode, &QPushButton::clicked, this, &TfrmPrintSet::insertPageCode);
    // The cast holds because triplePage always installs a QGridLayout on the page it returns.
    static_cast<QGridLayout *>(footer->layout())->addWidget(pageCode, 4, 2);
    tabs->addTab(footer, QStringLiteral("页尾"));
    // Until the user touches a box, insertPageCode writes into the footer's centre box.
    m_lastMemo = m_footer[1];

    const DialogButtons buttons = OkCancelButtons(QStringLiteral("确认"));
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmPrintSet::confirm);
    // Cancel closes without reading the boxes; only confirm copies the texts into the decor.
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons.box);
    resize(560, 360);
}

QPlainTextEdit *TfrmPrintSet::memo(const QString &name)
{
    auto *m = new QPlainTextEdit(this);
    m->setObjectName(name);
    // The filter's FocusIn handling marks this box as the one in use.
    m->installEventFilter(this);
    // The box in use: the one focused, or typed or clicked in last.
    connect(m, &QPlainTextEdit::cursorPositionChanged, this, [this, m] { m_lastMemo = m; });
    return m;
}

QLabel *TfrmPrintSet::fontPanel(const QString &name)
{
    auto *panel = new QLabel(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setToolTip(QStringLiteral("鼠标双击"));
    panel->setMinimumHeight(36);
    // The filter turns a double-click on this panel into a font choice.
    panel->installEventFilter(this);
    return panel;
}

void TfrmPrintSet::showFont(QLabel *panel, const QFont &font)
{
    panel->setFont(font);
    // The panel shows a fixed caption drawn in the chosen font, so the font is previewed rather
    // than named.
    panel->setText(QStringLiteral("字体设置"));
}

QWidget *TfrmPrintSet::textPage(QTextEdit *edit, const QString &caption, const QString &buttonName, bool before)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(caption, page));
    layout->addWidget(edit, 1);
    auto *insert = new QPushButton(QStringLiteral("插入文件"), page);
    insert->setObjectName(buttonName);
    // The captured flag picks m_before or m_after when insertFile runs.
    connect(insert, &QPushButton::clicked, this, [this, before] { insertFile(before); });
    layout->addWidget(insert, 0, Qt::AlignLeft);
    return page;
}

bool TfrmPrintSet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only plain-text boxes pass the cast, so a focused font panel never becomes the target of
        // insertPageCode.
        if (auto *m = qobject_cast<QPlainTextEdit *>(watched))
            m_lastMemo = m;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_headerFont || watched == m_footerFont) {
            chooseFont(watched == m_headerFont);
            // The double-click is consumed once the chooser has run; every other event, including
            // the FocusIn just noted, goes on to the default handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPrintSet::chooseFont(bool header)
{
    // A reference into the copy, so a chosen font is stored at once and kept even if the dialog is
    // later cancelled.
    QFont &font = header ? m_decor.headerFont : m_decor.footerFont;
    std::optional<QFont> chosen;
    // The seam signals a cancel with an empty optional; the real dialog's ok flag is mapped to the
    // same.
    if (m_chooseFont) {
        chosen = m_chooseFont(font);
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, font, this, QStringLiteral("字体设置"));
        if (ok)
            chosen = f;
    }
    if (!chosen)
        return;
    font = *chosen;
    showFont(header ? m_headerFont : m_footerFont, font);
}

void TfrmPrintSet::insertPageCode()
{
    // The code lands at the box's cursor; the button cannot take focus, so the cursor is still
    // where the user left it.
    m_lastMemo->insertPlainText(QStringLiteral("&[page]"));
    m_lastMemo->setFocus();
}

bool TfrmPrintSet::insertFile(bool before)
{
    const QString path = m_chooseFile ? m_chooseFile()
                                      : QFileDialog::getOpenFileName(this, QStringLiteral("插入文件"), QString(),
                                                                     QStringLiteral("RTF格式(*.rtf);;文本文件(*.txt)"));
    // An empty path means the chooser was cancelled: nothing is shown and nothing changes.
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The message carries both the path and Qt's reason for the failure.
        m_prompter.error(QStringLiteral("文件不能打开：%1\n%2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QTextEdit *edit = before ? m_before : m_after;
    // RTF is recognised from the bytes rather than the suffix, so a .txt file holding RTF is still
    // converted to HTML; either way the text goes in at the editor's cursor.
    if (RtfText::looksLikeRtf(bytes))
        edit->insertHtml(RtfText::toHtml(bytes));
    else
        edit->insertPlainText(OutsideText::decode(bytes));
    return true;
}

void TfrmPrintSet::confirm()
{
    // Header and footer texts are kept as plain text, with any "&[page]" codes as typed.
    m_decor.headerLeft = m_header[0]->toPlainText();
    m_decor.headerCenter = m_header[1]->toPlainText();
    m_decor.headerRight = m_header[2]->toPlainText();
    m_decor.footerLeft = m_footer[0]->toPlainText();
    m_decor.footerCenter = m_footer[1]->toPlainText();
    m_decor.footerRight = m_footer[2]->toPlainText();
    m_decor.before = richText(m_before);
    m_decor.after = richText(m_after);
    accept();
}

} // namespace vek
