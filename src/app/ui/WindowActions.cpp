/*
 * Connects the main window's editing, window-arranging and help actions, each looked up by object
 * name, to handlers that act on the focused text control or on the MDI area. The text commands
 * dispatch through onFocusedText, which checks at run time whether the focus is a QLineEdit,
 * QTextEdit or QPlainTextEdit and does nothing for any other widget. The object is parented to the
 * main window, and the constructor makes every connection once.
 */
#include "WindowActions.h"

#include "TfrmMain.h"
#include "app/SettingsDefaults.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QUrl>

namespace vek {

namespace {

// Runs method on the focused text control, whichever kind it is.
template <typename Method>
void onFocusedText(Method method)
{
    // Each branch calls the same generic lambda with a different pointer type, so method must
    // compile for all three controls.
    QWidget *w = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(w))
        method(line);
    else if (auto *edit = qobject_cast<QTextEdit *>(w))
        method(edit);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        method(plain);
}

void insertText(const QString &text)
{
    onFocusedText([&](auto *w) {
        // decltype(w) is exactly QLineEdit * in the line-edit case, so line edits use insert() and
        // both multi-line editors use insertPlainText().
        if constexpr (std::is_same_v<decltype(w), QLineEdit *>)
            w->insert(text);
        else
            w->insertPlainText(text);
    });
}

} // namespace

WindowActions::WindowActions(TfrmMain &main) : QObject(&main), m_main(main)
{
    connectEditing();
    connectWindows();
}

void WindowActions::connectEditing()
{
    // Finds the action on the main window by object name and connects its triggered signal, with
    // this object as the receiver context.
    auto on = [this](const char *name, auto slot) {
        connect(m_main.action(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    on("actCut", [] { onFocusedText([](auto *w) { w->cut(); }); });
    on("actCopy", [] { onFocusedText([](auto *w) { w->copy(); }); });
    on("actPaste", [] { onFocusedText([](auto *w) { w->paste(); }); });
    on("actUndo", [] { onFocusedText([](auto *w) { w->undo(); }); });
    AppContext &ctx = m_main.context();
    // The date comes from the context's clock rather than straight from the system and is inserted
    // as yyyy-MM-dd; the time below uses HH:mm:ss.
    on("actInsertDate", [&ctx] { insertText(ctx.clock.today().toString(QStringLiteral("yyyy-MM-dd"))); });
    on("actInsertTime", [&ctx] { insertText(ctx.clock.now().time().toString(QStringLiteral("HH:mm:ss"))); });
    on("actInsertFile", [this] { insertFileName(); });
    on("actOpenLink", [this] { openLinkInFocus(); });
    on("actAbout", [this] { about(); });
    // Opens a mail link to the address stored under vek2000/email, read at the moment the action
    // fires.
    on("actSupport", [&ctx] {
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + SettingText(ctx.ini, "vek2000", "email")));
    });
}

void WindowActions::connectWindows()
{
    QMdiArea *mdi = m_main.mdiArea();
    auto on = [this](const char *name, auto slot) {
        connect(m_main.action(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    // With no active sub-window, the command closes the main window itself.
    on("actCloseWindow", [this, mdi] {
        if (QMdiSubWindow *w = mdi->activeSubWindow())
            w->close();
        else
            m_main.close();
    });
    on("actCascade", [mdi] { mdi->cascadeSubWindows(); });
    on("actTile", [mdi] { mdi->tileSubWindows(); });
    on("actTileVertical", [mdi] {
        // Side by side, full height.
        const QList<QMdiSubWindow *> list = mdi->subWindowList();
        if (list.isEmpty())
            return;
        // Integer division splits the viewport width evenly: 1000 pixels and 3 windows give 333
        // each, placed at x 0, 333 and 666, with 1 pixel left unused. The empty check above
        // prevents a division by zero.
        const int w = mdi->viewport()->width() / list.size();
        for (int i = 0; i < list.size(); ++i)
            list[i]->setGeometry(i * w, 0, w, mdi->viewport()->height());
    });
    on("actMinimizeAll", [mdi] {
        for (QMdiSubWindow *w : mdi->subWindowList())
            w->showMinimized();
    });
    // Does the same as actTile.
    on("actArrange", [mdi] { mdi->tileSubWindows(); });
    on("actHideMain", [this] {
        // Without a tray there is no way back from hidden: minimize instead.
        if (m_main.hasTray())
            m_main.hide();
        else
            m_main.showMinimized();
    });
    on("actShowMain", [this] {
        m_main.showNormal();
        m_main.raise();
        m_main.activateWindow();
    });
    connect(m_main.action("actStatusBar"), &QAction::toggled, m_main.statusBar(), &QStatusBar::setVisible);
    // w is null once no sub-window is active, and then status field 3 is cleared.
    connect(mdi, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow *w) { m_main.setStatusText(3, w ? w->windowTitle() : QString()); });
}

void WindowActions::about()
{
    // When no application version is set, 0.1 is shown instead.
    m_main.context().prompter.message(
        QStringLiteral("关于"),
        QStringLiteral("VEK2000 通用管理平台\n版本 %1\n\n建立和使用数据管理应用，无需编程。")
            .arg(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("0.1")
                                                                   : QCoreApplication::applicationVersion()),
        Prompter::Icon::Information);
}

void WindowActions::insertFileName()
{
    // The focused line edit is taken before the file dialog opens, because the dialog takes focus
    // itself; other kinds of control are ignored.
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!line)
        return;
    const QString file = QFileDialog::getOpenFileName(&m_main, QStringLiteral("插入文件"));
    if (!file.isEmpty())
        line->insert(file);
}

void WindowActions::openLinkInFocus()
{
    auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    const QString text = line ? line->text().trimmed() : QString();
    if (text.isEmpty())
        return;
    // Text that resolves to a stored local path opens as a file; otherwise QUrl::fromUserInput
    // reads it, which also accepts a plain host name as a web address.
    const QString resolved = AppPaths::resolveStoredPath(text);
    QDesktopServices::openUrl(resolved.isEmpty() ? QUrl::fromUserInput(text) : QUrl::fromLocalFile(resolved));
}

} // namespace vek
