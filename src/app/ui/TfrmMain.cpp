/*
 * Builds the main window: menus, bars, the resource panel beside the MDI area, the status bar and
 * the tray. It then creates ResourceShell and the record commands and wires the menu actions to
 * them. The constructor's order matters: the layout and status bar exist before the shell, the
 * shell exists before its tree's style menu is borrowed, and updateActions runs only after every
 * member it reads is set. Start-up waits for the first show. A one-second clock fills the date
 * panels, and a second timer polls messages once startMessageTimer starts it. updateActions is
 * where action states are computed: ShellActionDefs and the current conditions decide first, then
 * the record commands narrow them for the current record window.
 */
#include "TfrmMain.h"

#include "detail/ui/TfrmRelation.h"

#include "ResourceOpener.h"
#include "app/ShellSession.h"
#include "ShellRecordCommands.h"
#include "WindowActions.h"
#include "MainBars.h"
#include "MainMenus.h"
#include "ResourcePanel.h"
#include "ResourceShell.h"
#include "ResourceViews.h"
#include "app/SettingsDefaults.h"
#include "app/MessageCheck.h"
#include "app/StartupChoice.h"
#include "analysis/ui/TfrmCheck.h"
#include "analysis/ui/TfrmCrosstab.h"
#include "analysis/ui/TfrmLocate.h"
#include "analysis/ui/TfrmReplace.h"
#include "import/ui/TfrmImportTable.h"
#include "analysis/ui/TfrmQuery.h"
#include "catalog/Catalog.h"
#include "catalog/ResourceTree.h"
#include "catalog/ui/ResourceTreeView.h"
#include "grid/ui/RecordWindow.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"
#include "platform/ui/Icons.h"
#include "security/LoginSession.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QHBoxLayout>

namespace vek {

namespace {
// Minimum widths by panel number. Entry 0 sizes the style button, and entries 1 to 6 size the
// labels.
const int kPanelWidths[] = {20, 390, 120, 160, 160, 65, 50};
} // namespace

TfrmMain::TfrmMain(AppContext &ctx, const Options &options, QWidget *parent)
    : QMainWindow(parent), m_ctx(ctx), m_options(options)
{
    setObjectName("TfrmMain");
    setWindowIcon(GlyphIcon(QStringLiteral("V"), QColor(0x2b6cb0)));
    m_menus = new MainMenus(this);
    buildLayout();
    buildStatusBar();
    m_shell = new ResourceShell(*this, m_ctx);
    // Each login, library or browse change re-applies the menus through MainBars.
    connect(&m_shell->session(), &ShellSession::stateChanged, m_bars, &MainBars::applyMenus);
    // The styles have one menu: the tree's, which the resource menu's copies tick as well.
    QMenu *styles = m_shell->treeView()->styleMenu();
    styles->addSeparator();
    styles->addAction(action("actShowBackPicture"));
    styles->addAction(action("actSetBackPicture"));
    // The status bar button pops up that same menu, so a choice made there ticks the tree's
    // entries as well.
    m_styleButton->setMenu(styles);
    buildTray();
    connectActions();
    new WindowActions(*this);
    m_recordCommands = new ShellRecordCommands(*this);

    // Until a login sets them, the user is level 1 under the stored name. updateActions treats
    // only level 0 as a system user.
    m_ctx.user.level = 1;
    m_ctx.user.name = SettingText(m_ctx.ini, "Login", "UserName");
    const QString title = SettingText(m_ctx.ini, "vek2000", "AppTitle");
    setWindowTitle(title.isEmpty() ? DefaultAppTitle() : title);
    m_panel->setCaption(SettingText(m_ctx.ini, "vek2000", "InfoPlat"));
    // The prompt shows at once only when neither a library argument nor server mode is given.
    // Otherwise startUp decides what to show.
    if (m_options.libraryArgument.isEmpty() && !m_options.sqlServer)
        setStatusText(1, QStringLiteral("请选择要打开的资源库!"));
    setStatusText(2, QStringLiteral("        用户未登录"));
    m_panel->collapse();

    m_clock = new QTimer(this);
    m_clock->setObjectName("clockTimer");
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TfrmMain::tick);
    // Called once directly, so the date panels are filled before the first second passes.
    tick();
    m_clock->start();
    // No interval is set here. startMessageTimer gives it one second, and checkMessages then sets
    // the interval from the settings.
    m_messages = new QTimer(this);
    m_messages->setObjectName("messageTimer");
    connect(m_messages, &QTimer::timeout, this, &TfrmMain::checkMessages);
    updateActions();
    resize(1100, 720);
}

TfrmMain::~TfrmMain()
{
    // The windows inside go while the shell they report to still stands.
    disconnect(m_mdi, nullptr, this, nullptr);
    qDeleteAll(m_mdi->subWindowList());
    // Leaving with a library open marks the user offline; nothing may stop the exit.
    m_shell->markOfflineQuietly();
}

QAction *TfrmMain::action(const QString &name) const
{
    return m_menus->action(name);
}

bool TfrmMain::libraryOpen() const
{
    // False while m_shell is still null during construction, before the shell exists.
    return m_shell && m_shell->session().libraryOpen();
}

void TfrmMain::buildLayout()
{
    m_bars = new MainBars(*this, *m_menus);
    m_panel = new ResourcePanel(this);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName("mdiArea");
    m_mdi->setBackground(QColor(0x5a, 0x7d, 0xa8));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_expandButton = new QToolButton(central);
    m_expandButton->setObjectName("panelExpand");
    m_expandButton->setText(QStringLiteral("»"));
    m_expandButton->setToolTip(QStringLiteral("显示分类窗口"));
    m_expandButton->setFixedWidth(14);
    m_expandButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName("panelSplitter");
    m_splitter->addWidget(m_panel);
    m_splitter->addWidget(m_mdi);
    m_splitter->setStretchFactor(1, 1);
    // The splitter may not hide the panel. Hiding goes through the panel's own collapse, which
    // shows the expand button.
    m_splitter->setCollapsible(0, false);
    m_splitter->setSizes({180, 900});
    layout->addWidget(m_expandButton);
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    connect(m_expandButton, &QToolButton::clicked, this, [this] {
        m_panel->expand();
        // Restores the remembered width and gives the MDI area the rest: for a width of 1100 and a
        // remembered 200, the sizes are {200, 900}.
        m_splitter->setSizes({m_panel->rememberedWidth(), width() - m_panel->rememberedWidth()});
    });
    connect(m_panel, &ResourcePanel::collapsedChanged, this, [this](bool collapsed) {
        m_expandButton->setVisible(collapsed);
    });
}

void TfrmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName("statusBar");
    bar->setSizeGripEnabled(true);
    m_styleButton = new QToolButton(bar);
    m_styleButton->setObjectName("statusStyleButton");
    m_styleButton->setIcon(GlyphIcon(QStringLiteral("设"), QColor(0x4a5568), 16));
    m_styleButton->setToolTip(QStringLiteral("显示风格"));
    m_styleButton->setAutoRaise(true);
    m_styleButton->setFixedWidth(kPanelWidths[0] + 6);
    m_styleButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(m_styleButton);
    // Labels for panels 1 to 6. Only panel 1 gets a stretch factor, so it takes the spare width.
    for (int i = 1; i < 7; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        label->setMinimumWidth(kPanelWidths[i]);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        bar->addWidget(label, i == 1 ? 1 : 0);
        m_statusPanels << label;
    }
    // The leading null makes list index equal panel number: m_statusPanels[3] is "statusPanel3".
    m_statusPanels.prepend(nullptr); // panel 0 is the style button
    setStatusText(1, QStringLiteral("就绪"));
    setStatusText(3, QStringLiteral("窗体名称"));
    setStatusText(6, QStringLiteral("    浏览器"));
}

void TfrmMain::buildTray()
{
    // Without a tray m_tray stays null. hasTray and closeEvent both test for that.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setObjectName("trayIcon");
    m_tray->setToolTip(QStringLiteral("通用管理平台"));
    m_tray->setContextMenu(m_menus->trayMenu());
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            action("actShowMain")->trigger();
    });
    m_tray->show();
}

QString TfrmMain::statusText(int panel) const
{
    if (panel == 0)
        return {};
    // value() returns null when the index is out of range, so panel 7 or -1 gives an empty string
    // instead of failing.
    return m_statusPanels.value(panel) ? m_statusPanels[panel]->text() : QString();
}

void TfrmMain::setStatusText(int panel, const QString &text)
{
    // Panel 0 and out-of-range numbers are ignored.
    if (panel > 0 && panel < m_statusPanels.size())
        m_statusPanels[panel]->setText(panel == 1 && text.isEmpty() ? QStringLiteral("就绪") : text);
}

bool TfrmMain::event(QEvent *event)
{
    // Hints go to panel 1, "就绪" when there is none.
    if (event->type() == QEvent::StatusTip) {
        setStatusText(1, static_cast<QStatusTipEvent *>(event)->tip());
        // Returning true keeps QMainWindow from also showing the tip as a temporary status bar
        // message over the panels.
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The start-up steps run once, after the first show, never on later activations.
    if (!m_started && m_options.autoStart) {
        m_started = true;
        // A zero-delay single shot runs startUp from the event loop, after the show event has
        // finished.
        QTimer::singleShot(0, this, &TfrmMain::startUp);
    }
}

void TfrmMain::startUp()
{
    // Set here as well, for when startUp is called directly.
    m_started = true;
    // Three outcomes: server, a library file, or none. None only repeats the prompt to choose a
    // library.
    const StartupChoice choice = ChooseStartup(m_options.sqlServer, m_options.libraryArgument, m_options.workingDir);
    switch (choice.kind) {
    case StartupChoice::Kind::Server:
        m_shell->startServer();
        break;
    case StartupChoice::Kind::LibraryFile:
        m_shell->openLibraryFile(choice.path);
        break;
    case StartupChoice::Kind::None:
        setStatusText(1, QStringLiteral("请选择要打开的资源库!"));
        break;
    }
    // A desktop shortcut may start on a resource: opened as a double-click in the tree would.
    if (!m_options.openTitle.isEmpty() && m_shell->session().libraryOpen())
        m_shell->opener().openShown(m_options.openTitle);
    // Run last, so the menus reflect whatever the start-up opened.
    updateActions();
}

void TfrmMain::tick()
{
    const QDateTime now = m_ctx.clock.now();
    setStatusText(4, StatusDateText(now));
    setStatusText(5, WeekdayText(now));
    // The expand button's tooltip is refreshed on each tick rather than when the panel changes.
    m_expandButton->setToolTip(m_panel->isCollapsed() ? QStringLiteral("展开窗口") : QStringLiteral("关闭展开窗口"));
    // With no active sub-window, panel 3 keeps its last title.
    if (QMdiSubWindow *w = m_mdi->activeSubWindow())
        setStatusText(3, w->windowTitle());
}

void TfrmMain::updateActions()
{
    ShellConditions c;
    c.libraryOpen = libraryOpen();
    c.browseMode = m_shell && m_shell->session().browsing();
    // Before any login and with no library open, the level counts as 1, whatever m_ctx.user.level
    // holds.
    c.userLevel = m_ctx.user.loggedIn() || c.libraryOpen ? m_ctx.user.level : 1;
    RecordWindow *window = m_recordCommands ? m_recordCommands->currentWindow() : nullptr;
    c.gridActive = window != nullptr;
    c.editing = window && window->editMode();
    for (const ShellActionDef &d : ShellActionDefs()) {
        if (QAction *a = action(QString::fromLatin1(d.name)))
            a->setEnabled(ShellActionEnabled(d, c));
    }
    if (m_recordCommands)
        m_recordCommands->sync();
    // A system user means level 0, a library open and not in browse mode. Only then is the
    // master-detail command shown.
    const bool system = c.libraryOpen && c.userLevel == 0 && !c.browseMode;
    // The panel's switch button follows the action's state computed just above.
    m_panel->treeSwitch()->setVisible(action("actTreeSwitch")->isEnabled());
    action("actMasterDetail")->setVisible(system);
    // One of the two shows: the one that changes the tool bar's state.
    action("actShowToolBar")->setVisible(m_menus->toolBar()->isHidden());
    action("actHideToolBar")->setVisible(!m_menus->toolBar()->isHidden());
}

void TfrmMain::toggleResourcePanel()
{
    if (m_panel->isCollapsed()) {
        m_panel->expand(false);
        // qMax only guards the panel's share: a remembered width of 0 in a 1100-wide window gives
        // {1, 1100}.
        m_splitter->setSizes({qMax(m_panel->rememberedWidth(), 1), width() - m_panel->rememberedWidth()});
    } else {
        m_panel->collapse();
    }
}

void TfrmMain::setStyleIndex(int style)
{
    // 3 is the tree view: style -1 with preset 0. The other values go through
    // OutlookPresetOfStyle.
    if (style == 3)
        m_shell->treeView()->chooseStyle(-1, 0);
    else
        m_shell->treeView()->chooseStyle(style, OutlookPresetOfStyle(style));
}

void TfrmMain::startMessageTimer()
{
    // The first check comes after one second. checkMessages then retunes the interval from the
    // settings.
    m_messages->start(1000);
}

void TfrmMain::stopMessageTimer()
{
    m_messages->stop();
}

void TfrmMain::checkMessages()
{
    // Every tick keeps this program's session seen in the online list.
    LoginSession::timerTick(m_ctx);
    const int seconds = SettingInt(m_ctx.ini, "Message", "Time");
    // A Message/Time of 0 or less skips the unread check, but the session tick above still runs.
    if (seconds > 0 && HasUnreadMessages(m_ctx))
        setStatusText(1, QStringLiteral("您有新的消息，请查看!"));
    const int interval = MessageTimerSeconds(seconds) * 1000;
    // The interval is set only when it differs from the current one.
    if (m_messages->interval() != interval)
        m_messages->setInterval(interval);
}

bool TfrmMain::confirmClose()
{
    return m_ctx.prompter.question(Prompter::systemCaption(), QStringLiteral("是否确定退出应用?"),
                                   Prompter::Buttons::YesNo, Prompter::Icon::Question)
        == Prompter::Answer::Yes;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Once a close has been accepted, m_closing skips the question on any later close event.
    if (!m_closing && !confirmClose()) {
        event->ignore();
        return;
    }
    // Windows with a pending edit save it or keep the program open.
    m_mdi->closeAllSubWindows();
    // Any sub-window still open refused to close. The exit stops, and the next attempt asks the
    // question again.
    if (!m_mdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    m_closing = true;
    // The style and tool bar are saved only after all sub-windows have closed, so a refused exit
    // writes nothing.
    m_shell->treeView()->saveStyle(m_ctx.ini);
    m_bars->saveToolBar();
    if (m_tray)
        m_tray->hide();
    m_clock->stop();
    m_messages->stop();
    event->accept();
}

void TfrmMain::connectActions()
{
    // Connections use this window as context, so they end with it.
    auto on = [this](const char *name, auto slot) { connect(action(QString::fromLatin1(name)), &QAction::triggered, this, slot); };
    on("actNewLibrary", [this] { m_shell->newLibrary(); });
    on("actOpen", [this] { m_shell->openWithDialog(); });
    on("actCloseLibrary", [this] { m_shell->closeLibrary(true); });
    on("actConnectDatabase", [this] { m_shell->connectDatabase(); });
    on("actNetworkApp", [this] { m_shell->connectNetworkApplication(); });
    on("actRelogin", [this] { m_shell->relogin(); });
    on("actLock", [this] { m_shell->lock(); });
    on("actChangePassword", [this] { m_shell->changePassword(); });
    on("actSysSet", [this] { m_shell->systemSettings(); });
    // The system windows go through the opener, which lets only system users in.
    on("actUserManage", [this] { m_shell->openByTitle(QStringLiteral("用户管理")); });
    on("actDictionary", [this] { m_shell->openByTitle(QStringLiteral("数据字典")); });
    on("actLog", [this] { m_shell->openByTitle(QStringLiteral("操作日志")); });
    on("actOnlineUsers", [this] { m_shell->openByTitle(QStringLiteral("在线用户")); });
    // The lists and code tables of the resource in the active record window.
    auto lists = [this] {
        // Without a record window only the system-user check runs and nothing opens.
        if (RecordWindow *w = m_recordCommands->currentWindow())
            m_shell->opener().openChoiceLists(w->recordSource().title, w->recordSource().table);
        else
            m_shell->requireSystemUser();
    };
    on("actListMaintain", lists);
    on("actChoices", lists);
    on("actCodeMaintain", [this] {
        if (RecordWindow *w = m_recordCommands->currentWindow())
            m_shell->opener().openCodeTables(w->recordSource().title);
        else
            m_shell->requireSystemUser();
    });
    on("actDataTables", [this] { m_shell->views().toggleDataTables(); });
    on("actFormList", [this] { toggleResourcePanel(); });
    on("actMenuManage", [this] { m_bars->toggleMenus(); });
    on("actExit", [this] { close(); });
    on("actTreeSwitch", [this] { m_shell->views().switchTreeAndOutlook(); });
    on("actOpenNode", [this] { m_shell->views().openSelected(); });
    on("actDuplicates", [this] {
        if (RecordWindow *w = m_recordCommands->currentWindow())
            TfrmCheck::ShowDuplicateCheck(m_ctx, *w, this);
    });
    on("actCrossTab", [this] {
        if (RecordWindow *w = m_recordCommands->currentWindow())
            TfrmCrosstab::ShowCrossTable(m_ctx, *w, this);
    });
    on("actFind", [this] {
        if (RecordWindow *w = m_recordCommands->currentWindow())
            TfrmLocate::ShowLocate(m_ctx, *w, this);
    });
    on("actReplace", [this] {
        if (RecordWindow *w = m_recordCommands->currentWindow())
            TfrmReplace::ShowReplace(m_ctx, *w, this);
    });
    on("actImportTable", [this] {
        TfrmImportTable::ShowTableImport(m_ctx, this);
        // The list is refilled after the import dialog returns, whatever the user did in it.
        m_shell->views().fillDataTables(); // new tables show in the list at once
    });
    on("actQuery", [this] {
        if (RecordWindow *w = m_recordCommands->currentWindow())
            TfrmQuery::RunQueryBuilder(m_ctx, *w, this);
    });
    on("actMasterDetail", [this] {
        RecordWindow *w = m_recordCommands->currentWindow();
        // Requires a system user even though updateActions hides the action from everyone else.
        if (!w || !m_ctx.user.isSystemUser())
            return;
        const RecordSource source = w->recordSource();
        // Windows whose resourceId is not positive are skipped. Details are reloaded only when the
        // link editor reports a change.
        if (w->resourceId() > 0 && TfrmRelation::EditLinks(m_ctx, w->resourceId(), w->resourceTitle(), source.table, this))
            w->reloadDetails();
    });
    // The button goes through the action, so a disabled action ignores the click, because
    // QAction::trigger does nothing while disabled.
    connect(m_panel, &ResourcePanel::treeSwitchClicked, action("actTreeSwitch"), &QAction::trigger);
}

} // namespace vek
