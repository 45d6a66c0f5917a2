/*
 * Runs the main window's library lifecycle: a .vek library file, a SQLite file or other program's
 * file browsed as plain tables, or a server database, each ending in a login or in browse mode.
 * Every failed route falls back to resetToNoLibrary, so the window returns to its logged-out
 * state. Closing goes through closeWindows before the database is touched. m_session holds the
 * open, browsing and logged-in flags, and m_ctx holds the database, user and prompter; both are
 * shared with the opener and the views. m_session->libraryOpened must come before relogin, which
 * refuses to log in when no library is open.
 */
#include "ResourceShell.h"

#include "MainBars.h"
#include "MainMenus.h"
#include "ResourceOpener.h"
#include "ResourcePanel.h"
#include "ResourceViews.h"
#include "TfrmMain.h"
#include "TfrmSysSet.h"
#include "app/CurrentResource.h"
#include "app/ShellSession.h"
#include "catalog/Catalog.h"
#include "catalog/CatalogAccess.h"
#include "catalog/LibraryFile.h"
#include "catalog/ServerConnection.h"
#include "catalog/ui/ResourceTreeView.h"
#include "catalog/ui/TfrmConnectdb.h"
#include "import/ForeignCopy.h"
#include "import/SourceError.h"
#include "platform/AppPaths.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"
#include "platform/VekError.h"
#include "security/LoginSession.h"
#include "security/UserAccounts.h"
#include "security/ui/TfrmLogin.h"
#include "security/ui/TfrmPassword.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressDialog>
#include <QToolBar>
#include <QTreeWidget>

namespace vek {

namespace {
// Shown by noRights and loginFirst, so every refusal in this class uses the same wording.
const QString kNoRights = QStringLiteral("您没有权利使用本模块或打开发生错误,请与管理员联系！");
const QString kLoginFirst = QStringLiteral("请登录后使用本模块！");

} // namespace

ResourceShell::~ResourceShell() = default;

// The main window is the QObject parent, so Qt deletes the shell with it. The opener and the views
// are built after m_session and take the shell itself.
ResourceShell::ResourceShell(TfrmMain &main, AppContext &ctx)
    : QObject(&main), m_main(main), m_ctx(ctx), m_session(new ShellSession(ctx, this))
{
    m_opener = new ResourceOpener(main, ctx, *this);
    m_views = new ResourceViews(main, ctx, *this);
}

ResourceTreeView *ResourceShell::treeView() const
{
    return m_views->treeView();
}

QWidget *ResourceShell::window() const
{
    return &m_main;
}

// ---- library files ---------------------------------------------------------------

bool ResourceShell::newLibrary(const QString &chosenPath)
{
    QString chosen = chosenPath;
    // With no path given, a save dialog asks for one. DontConfirmOverwrite leaves the dialog
    // silent about an existing file. Cancelling returns false before the current library is
    // touched.
    if (chosen.isEmpty()) {
        chosen = QFileDialog::getSaveFileName(window(), QStringLiteral("新建资源库"), AppPaths::userDataDir(),
                                              QStringLiteral("VEK文件 (*.vek)"), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty())
            return false;
    }
    // An open library is closed with confirmation first. Declining keeps it and abandons the new
    // one.
    if (m_session->libraryOpen() && !closeLibrary(true))
        return false;
    const QString path = CreateLibrary(m_ctx.db, chosen, m_ctx.prompter);
    // CreateLibrary signals failure with an empty path. The reset then undoes the close above, so
    // no half-open state remains.
    if (path.isEmpty()) {
        resetToNoLibrary();
        return false;
    }
    // A new library is used at once as its system user, without a login.
    m_session->libraryOpened(path);
    // The new library is entered as "Admin" directly, without runLogin. Status slot 2 shows the
    // user name, as afterLogin does.
    m_session->userLoggedIn(CurrentUser{QStringLiteral("Admin"), 0, {}, false});
    m_main.setStatusText(2, QStringLiteral("        ") + m_ctx.user.name);
    showLibraryCaption(path);
    m_views->rebuildTree();
    m_main.resourcePanel()->expand();
    m_main.updateActions();
    return true;
}

void ResourceShell::openWithDialog()
{
    if (m_session->libraryOpen() && !closeLibrary(true))
        return;
    const QStringList filters = {QStringLiteral("VEK2000库文件 (*.vek)"), QStringLiteral("SQLite数据库 (*.db *.sqlite *.sqlite3)"),
                                 QStringLiteral("Access(*.mdb)"),          QStringLiteral("xBase(*.dbf)"),
                                 QStringLiteral("VFoxPro(*.dbf)"),        QStringLiteral("Paradox(*.db)"),
                                 QStringLiteral("Excel(*.xls)"),          QStringLiteral("数据链接(*.dsn)")};
    QString selected = filters.first();
    const QString file = QFileDialog::getOpenFileName(window(), QStringLiteral("打开"), QString(),
                                                      filters.join(QStringLiteral(";;")), &selected);
    if (file.isEmpty())
        return;
    // The chosen filter picks the route. Index 0 opens a library, 1 browses SQLite, 2 through 6
    // (Access to Excel) are copied as foreign files, and 7 (.dsn) only gets a warning. A filter
    // not in the list gives −1, which is below 7 and also reaches openForeignFile.
    const qsizetype index = filters.indexOf(selected);
    if (index == 0)
        openLibraryFile(file);
    else if (index == 1)
        openBrowseFile(file);
    else if (index < filters.size() - 1)
        openForeignFile(file);
    else
        m_ctx.prompter.message(Prompter::systemCaption(),
                               QStringLiteral("这种数据源需要数据导入模块，请用\"导入数据表\"将它的表复制到资源库中。"),
                               Prompter::Icon::Warning);
    m_main.updateActions();
}

bool ResourceShell::openLibraryFile(const QString &path)
{
    m_main.setStatusText(1, QStringLiteral("正在连接系统，请稍等!"));
    if (!OpenLibraryFile(m_ctx.db, path, m_ctx.prompter)) {
        m_main.setStatusText(1, QStringLiteral("打开资源库文件失败!"));
        resetToNoLibrary();
        return false;
    }
    m_session->libraryOpened(path);
    // Recorded before the login, so loginAgain can reopen this file even when the login below
    // fails.
    m_lastLibrary = {StartupChoice::Kind::LibraryFile, path};
    // On failure relogin has already reset the shell, so the caption is shown only after a
    // successful login.
    if (!relogin())
        return false;
    showLibraryCaption(path);
    return true;
}

bool ResourceShell::openBrowseFile(const QString &path)
{
    try {
        // A SQLite file is browsed as plain tables, with no catalog and no login.
        m_ctx.db.openSqliteFile(path);
    } catch (const DbError &e) {
        m_ctx.prompter.message(Prompter::systemCaption(), e.message(), Prompter::Icon::Error);
        resetToNoLibrary();
        return false;
    }
    enterBrowseMode();
    return true;
}

bool ResourceShell::openForeignFile(const QString &path)
{
    auto copy = std::make_unique<ForeignCopy>(path);
    // The range 0..0 gives a busy indicator. It appears only after 500 ms, so quick loads show no
    // dialog.
    QProgressDialog progress(QStringLiteral("正在读入外部数据表，请稍等..."), QStringLiteral("取消"), 0, 0, window());
    progress.setWindowTitle(Prompter::systemCaption());
    progress.setMinimumDuration(500);
    std::optional<QStringList> tables;
    try {
        m_ctx.db.createSqliteFile(copy->libraryPath());
        // The callback runs per table as rows are read. processEvents keeps the dialog responsive,
        // and returning false on cancel asks load to stop.
        tables = copy->load(m_ctx.db, [&](const QString &table, qint64 rows) {
            progress.setLabelText(QStringLiteral("正在读入%1：%2条记录").arg(table).arg(rows));
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    } catch (const SourceError &e) {
        // A password no reader can open is told in the words of the original.
        m_ctx.prompter.message(Prompter::systemCaption(), e.locked() ? QStringLiteral("密码无效。") : e.message(),
                               Prompter::Icon::Error);
    } catch (const VekError &e) {
        m_ctx.prompter.message(Prompter::systemCaption(), e.message(), Prompter::Icon::Error);
    }
    // Covers both a caught exception and a load that returned no tables. Either way the copy is
    // destroyed when copy goes out of scope.
    if (!tables) {
        resetToNoLibrary();
        return false;
    }
    // Kept only on success. It lives until resetToNoLibrary releases it.
    m_foreign = std::move(copy);
    enterBrowseMode(true);
    m_main.setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("（只读）"));
    m_main.setStatusText(1, QStringLiteral("按只读方式浏览外部文件；要保留一个表，请用“导入数据表”把它导入资源库。"));
    return true;
}

void ResourceShell::showLibraryCaption(const QString &path)
{
    try {
        m_main.setWindowTitle(LibraryCaption(m_ctx.db, path));
    } catch (const DbError &) {
        // Without a readable caption, the file's complete base name is used instead. For example,
        // ".../Sales.2024.vek" becomes "Sales.2024".
        m_main.setWindowTitle(QFileInfo(path).completeBaseName());
    }
}

bool ResourceShell::closeLibrary(bool ask)
{
    // Declining the question returns false and changes nothing.
    if (ask && !m_ctx.prompter.confirm(QStringLiteral("是否关闭当前资源库?")))
        return false;
    // Every window on the library goes first; one that keeps a pending edit keeps the library.
    if (!closeWindows())
        return false;
    // Only a real library session is marked offline; a browsed source has no user to log off.
    if (m_session->libraryOpen() && !m_session->browsing())
        markOfflineQuietly();
    resetToNoLibrary();
    return true;
}

bool ResourceShell::closeWindows()
{
    m_main.mdiArea()->closeAllSubWindows();
    // closeAllSubWindows only schedules deletion. Flushing DeferredDelete removes the closed
    // windows now, so the list holds only those that refused to close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_main.mdiArea()->subWindowList().isEmpty();
}

void ResourceShell::resetToNoLibrary()
{
    // The message timer is stopped before the database closes. afterLogin restarts it.
    m_main.stopMessageTimer();
    CloseLibrary(m_ctx.db);
    // Dropping the foreign copy here covers every exit from browsing a foreign file.
    m_foreign.reset(); // the private copy goes with it
    m_session->closed();
    m_main.resourcePanel()->dataTableList()->clear();
    m_views->treeView()->clear();
    m_main.bars().setResourceMenuBar(nullptr);
    m_main.setStatusText(2, QStringLiteral("        用户未登录"));
    m_main.setStatusText(3, QString());
    m_main.resourcePanel()->collapse();
    m_main.setWindowTitle(DefaultAppTitle());
    m_main.menus().gridToolBar()->hide();
    m_main.action("actEdit")->setChecked(false);
    m_main.updateActions();
}

void ResourceShell::enterBrowseMode(bool readOnlyCopy)
{
    // readOnlyCopy is true only from openForeignFile. connectDatabase reads it back through
    // browsingCopy.
    m_session->browsingStarted(readOnlyCopy);
    m_views->fillDataTables();
    m_main.resourcePanel()->showView(ResourcePanel::View::DataTables);
    m_main.resourcePanel()->expand();
    m_main.updateActions();
}

void ResourceShell::startServer()
{
    QString error;
    m_main.setStatusText(1, QStringLiteral("正在连接系统，请稍等!"));
    // On failure the reason is shown first, then the connect dialog without the dBase folder
    // option. Cancelling that dialog leaves the shell without a library.
    if (!ConnectServerAtStartup(m_ctx.db, m_ctx.ini, &error)) {
        // The reason first: the dialog alone would not say what went wrong.
        m_ctx.prompter.message(Prompter::systemCaption(), StartupFailureText(m_ctx.ini, error), Prompter::Icon::Error);
        TfrmConnectdb dlg(m_ctx.db, m_ctx.ini, m_ctx.prompter, {false, m_ctx.sqlServerSwitch}, window());
        if (dlg.exec() != QDialog::Accepted) {
            leaveWithoutLibrary(QStringLiteral("没有连接数据库服务器。"));
            return;
        }
    }
    // Set once a connection exists, even if enterConnectedDatabase later refuses the catalog.
    m_lastLibrary = {StartupChoice::Kind::Server, {}};
    enterConnectedDatabase();
}

void ResourceShell::leaveWithoutLibrary(const QString &status)
{
    resetToNoLibrary();
    m_main.setStatusText(1, status);
    // A way on: "打开", "打开或建立网络应用..." and the rest of the system menu.
    m_main.menus().systemMenuBar()->show();
}

void ResourceShell::enterConnectedDatabase()
{
    const QString database = m_ctx.db.connectionTarget().server.database;
    CatalogAccess access;
    try {
        access = InspectCatalogAccess(m_ctx.db);
        // Establishing runs inside the try, so a DbError from it is reported as a failed creation.
        if (access.state == CatalogAccess::State::Absent && access.mayCreate) {
            if (!m_ctx.prompter.confirm(access.establishQuestion(database))) {
                // A database of plain tables is browsed; an empty one offers nothing.
                if (access.hasTables) {
                    enterBrowseMode();
                    m_main.setStatusText(1, access.problemText(database) + QStringLiteral("按普通数据表浏览。"));
                } else {
                    leaveWithoutLibrary(QStringLiteral("没有建立数据库应用。"));
                }
                return;
            }
            EstablishServerApplication(m_ctx.db);
            access.state = CatalogAccess::State::Usable;
        }
    } catch (const DbError &e) {
        m_ctx.prompter.error(WithReason(QStringLiteral("建立数据库应用失败!"), e));
        leaveWithoutLibrary(QStringLiteral("没有建立数据库应用。"));
        return;
    }
    // Reached with Absent only when creation was not offered. An Absent database that has tables
    // is still browsed.
    if (access.state != CatalogAccess::State::Usable) {
        m_ctx.prompter.error(access.problemText(database));
        if (access.state == CatalogAccess::State::Absent && access.hasTables) {
            enterBrowseMode();
            m_main.setStatusText(1, QStringLiteral("按普通数据表浏览。"));
        } else {
            leaveWithoutLibrary(QStringLiteral("资源库不能使用。"));
        }
        return;
    }
    // The window title is read from the database only after a successful login.
    m_session->libraryOpened();
    if (relogin())
        m_main.setWindowTitle(ReadAppTitle(m_ctx.db));
}

bool ResourceShell::closeCurrentProject()
{
    // With nothing open there is nothing to close, so another source may be connected.
    if (!m_session->libraryOpen())
        return true;
    if (!m_ctx.prompter.confirm(QStringLiteral("确认要关闭当前项目吗?")))
        return false;
    // A window that keeps its pending edit keeps the library: nothing else is connected.
    return closeLibrary(false);
}

void ResourceShell::connectDatabase()
{
    if (!closeCurrentProject())
        return;
    TfrmConnectdb::Options options{true, m_ctx.sqlServerSwitch};
    // A dBase folder chosen in the dialog goes through openForeignFile, which already enters
    // browse mode with the read-only copy.
    options.openDbaseFolder = [this](const QString &folder) { return openForeignFile(folder); };
    TfrmConnectdb dlg(m_ctx.db, m_ctx.ini, m_ctx.prompter, options, window());
    // A folder of dBase tables is browsed read-only already.
    if (dlg.exec() == QDialog::Accepted && !m_session->browsingCopy())
        enterBrowseMode();
}

void ResourceShell::connectNetworkApplication()
{
    if (!closeCurrentProject())
        return;
    TfrmConnectdb dlg(m_ctx.db, m_ctx.ini, m_ctx.prompter, {false, m_ctx.sqlServerSwitch}, window());
    if (dlg.exec() != QDialog::Accepted)
        return;
    enterConnectedDatabase();
}

// ---- users -------------------------------------------------------------------------

void ResourceShell::setUnattendedLogin(const QString &name, const QString &password)
{
    // Once set, every later runLogin uses these credentials instead of the dialog.
    m_unattended = std::make_pair(name, password);
}

bool ResourceShell::runLogin()
{
    if (m_unattended) {
        try {
            // Wrong credentials give no user and a silent false. Only database errors are shown.
            const std::optional<UserRecord> user = UserAccounts(m_ctx.db).login(m_unattended->first, m_unattended->second);
            if (!user)
                return false;
            m_ctx.user = CurrentUser{user->name, user->level, user->group, false};
            return true;
        } catch (const DbError &e) {
            m_ctx.prompter.error(e.message());
            return false;
        }
    }
    const TfrmLogin::Outcome outcome = TfrmLogin::run(m_ctx, window());
    if (outcome.terminateProgram)
        QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
    return outcome.loggedIn;
}

bool ResourceShell::relogin()
{
    // The windows must close first; one that keeps a pending edit stops the re-login.
    if (!closeWindows())
        return false;
    m_main.resourcePanel()->collapse();
    try {
        // The flag tells whether a user was logged in on an open library. A DbError here is
        // reported, but the re-login goes on.
        LoginSession::beginRelogin(m_ctx, m_session->libraryOpen() && m_ctx.user.loggedIn());
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    m_ctx.shownResourceTitles.clear();
    m_main.stopMessageTimer();
    m_main.menus().gridToolBar()->hide();
    const bool wasOpen = m_session->libraryOpen();
    // Without an open library no login is attempted. Either that or a failed login resets the
    // shell.
    if (!wasOpen || !runLogin()) {
        resetToNoLibrary();
        return false;
    }
    afterLogin();
    return true;
}

void ResourceShell::afterLogin()
{
    m_main.setStatusText(1, QStringLiteral("正在装入资源，请稍等..."));
    // The tree and the data tables are rebuilt for the new user before loginCompleted runs and the
    // session records the user.
    m_views->rebuildTree();
    m_views->fillDataTables();
    try {
        LoginSession::loginCompleted(m_ctx);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    m_session->userLoggedIn(m_ctx.user);
    m_main.startMessageTimer();
    m_main.setStatusText(1, QStringLiteral("欢迎使用本系统!"));
    m_main.setStatusText(2, QStringLiteral("        ") + m_ctx.user.name);
    m_main.resourcePanel()->expand();
    m_main.updateActions();
}

void ResourceShell::lock()
{
    // When canLock refuses, nothing is shown.
    if (!LoginSession::canLock(m_ctx))
        return;
    TfrmLogin::lock(m_ctx, window());
}

void ResourceShell::changePassword()
{
    if (!m_ctx.user.loggedIn()) {
        loginFirst();
        return;
    }
    TfrmPassword::run(m_ctx, m_ctx.user.name, window());
}

bool ResourceShell::requireSystemUser()
{
    // The library is checked before the user, so with none open the message asks for a login
    // rather than reporting missing rights.
    if (!m_session->libraryOpen()) {
        loginFirst();
        return false;
    }
    if (!m_ctx.user.isSystemUser()) {
        noRights();
        return false;
    }
    return true;
}

void ResourceShell::loginFirst()
{
    m_ctx.prompter.error(kLoginFirst);
}

bool ResourceShell::loginAgain()
{
    switch (m_lastLibrary.kind) {
    case StartupChoice::Kind::LibraryFile:
        return openLibraryFile(m_lastLibrary.path);
    case StartupChoice::Kind::Server:
        // startServer returns nothing, so success is read back from the session.
        startServer();
        return m_session->loggedIn();
    case StartupChoice::Kind::None:
        break;
    }
    return false;
}

void ResourceShell::noRights()
{
    m_ctx.prompter.message(Prompter::systemCaption(), kNoRights, Prompter::Icon::Error);
}

void ResourceShell::systemSettings()
{
    // The settings dialog is for system users only, by every route.
    if (!requireSystemUser())
        return;
    TfrmSysSet dlg(m_ctx, AppPaths::programDir(), window());
    // The title changes only when the dialog is accepted and the title it returns is not empty.
    if (dlg.exec() == QDialog::Accepted && !dlg.appTitle().isEmpty())
        m_main.setWindowTitle(dlg.appTitle());
}

void ResourceShell::markOfflineQuietly()
{
    // Called while closing; it shows nothing and skips browse sessions and sessions where no one
    // is logged in.
    if (m_session->loggedIn() && !m_session->browsing())
        LoginSession::programEnding(m_ctx);
}

// ---- opening -----------------------------------------------------------------------

void ResourceShell::openResource(int id, const QString &title, int picture)
{
    // The opening entry points forward their arguments unchanged to the opener.
    m_opener->openResource(id, title, picture);
}

void ResourceShell::openByTitle(const QString &title)
{
    m_opener->openByTitle(title);
}

void ResourceShell::openDataTable(const QString &table)
{
    m_opener->openDataTable(table);
}

} // namespace vek
