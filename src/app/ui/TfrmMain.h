#pragma once

#include "app/ShellActions.h"
#include "platform/AppContext.h"

#include <QMainWindow>
#include <functional>

class QLabel;
class QMdiArea;
class QSplitter;
class QSystemTrayIcon;
class QTimer;
class QToolButton;

namespace vek {

class ShellRecordCommands;
class MainBars;
class MainMenus;
class ResourcePanel;
class ResourceShell;

// The main window: an MDI frame with the resource panel at its left, the system menu
// bar, two tool bars, a seven-panel status bar and the tray icon. Library life (open,
// close, login) is in ResourceShell's hands; this class lays out and wires.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        QString libraryArgument; // first command-line argument
        bool sqlServer = false;
        QString workingDir;      // folder searched for a single library
        bool autoStart = true;   // run the start-up steps after the first show
        QString openTitle;       // a resource to open once the library is open and a user logged in
    };

    TfrmMain(AppContext &ctx, const Options &options, QWidget *parent = nullptr);
    ~TfrmMain() override;

    AppContext &context() { return m_ctx; }
    MainMenus &menus() { return *m_menus; }
    MainBars &bars() { return *m_bars; }
    QAction *action(const QString &name) const;
    ResourcePanel *resourcePanel() const { return m_panel; }
    QMdiArea *mdiArea() const { return m_mdi; }
    ResourceShell &shell() { return *m_shell; }
    ShellRecordCommands &recordCommands() { return *m_recordCommands; }
    // A library (or a database browsed as plain tables) is open.
    bool libraryOpen() const;

    // Status panels 0..6.
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString &text);

    // Runs the start-up steps: opens the server or library chosen by the command line.
    void startUp();
    // Recomputes which actions are available.
    void updateActions();
    // Shows or hides the panel, as "窗体列表" does.
    void toggleResourcePanel();
    // As the status bar's style menu does: 0 Outlook, 1 2000, 2 XP, 3 the tree view.
    void setStyleIndex(int style);

    // The message check runs while a user is logged in (Message/Time seconds; 0 stops it).
    void startMessageTimer();
    void stopMessageTimer();
    QTimer *messageTimer() const { return m_messages; }
    void checkMessages();

    bool hasTray() const { return m_tray != nullptr; }

    // Answers the closing question; tests read the answer through the prompter.
    bool confirmClose();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildLayout();
    void buildStatusBar();
    void buildTray();
    void connectActions();
    void tick();

    AppContext &m_ctx;
    Options m_options;
    MainMenus *m_menus = nullptr;
    MainBars *m_bars = nullptr;
    ResourcePanel *m_panel = nullptr;
    ResourceShell *m_shell = nullptr;
    ShellRecordCommands *m_recordCommands = nullptr;
    QMdiArea *m_mdi = nullptr;
    QSplitter *m_splitter = nullptr;
    QToolButton *m_expandButton = nullptr;
    QList<QLabel *> m_statusPanels;
    QToolButton *m_styleButton = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *m_clock = nullptr;
    QTimer *m_messages = nullptr;
    bool m_started = false;
    bool m_closing = false;
};

} // namespace vek
