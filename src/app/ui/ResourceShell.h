#pragma once

#include "app/StartupChoice.h"
#include "platform/AppContext.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace vek {

class ForeignCopy;
class ResourceOpener;
class ResourceViews;
class ShellSession;
class ResourceTreeView;
class TfrmMain;

// The library's life in the main window: open, create, connect, log in, lock, close,
// and opening resources from the tree. Each step reports in the system's own words and
// leaves the shell usable.
class ResourceShell : public QObject {
    Q_OBJECT
public:
    ResourceShell(TfrmMain &main, AppContext &ctx);
    ~ResourceShell() override;

    // Library files and connections.
    bool newLibrary(const QString &chosenPath = {});
    void openWithDialog();
    bool openLibraryFile(const QString &path);
    bool openBrowseFile(const QString &path);
    // Another program's file (Access, Excel, dBase, Paradox, text): its tables are copied
    // into a private library and browsed read-only as plain tables.
    bool openForeignFile(const QString &path);
    bool closeLibrary(bool ask);
    // Before another source is connected: asks "确认要关闭当前项目吗?" and closes the
    // library; false when it stays open.
    bool closeCurrentProject();
    void startServer();
    void connectDatabase();
    void connectNetworkApplication();

    // Users.
    bool relogin();
    void lock();
    void changePassword();
    void systemSettings();
    void markOfflineQuietly();
    // Logs in as name without the dialog (the screenshot and automation route).
    void setUnattendedLogin(const QString &name, const QString &password);

    // The views of the resource panel.
    ResourceViews &views() { return *m_views; }
    ResourceTreeView *treeView() const;

    // Opening (from the tree, the outlook bar, the menu, or by title).
    void openResource(int id, const QString &title, int picture);
    void openByTitle(const QString &title);
    void openDataTable(const QString &table);

    // The user must be a system user with a library open; says why not otherwise.
    bool requireSystemUser();
    void noRights();
    // "请登录后使用本模块！"
    void loginFirst();
    // The re-login that follows it: the library last open in this run (a file or the
    // server) is opened again and asks who logs in. False when there is none or the
    // user does not log in.
    bool loginAgain();

    ResourceOpener &opener() { return *m_opener; }
    ShellSession &session() { return *m_session; }

private:
    // Login dialog; false when the user could not or did not log in.
    bool runLogin();
    void afterLogin();
    void resetToNoLibrary();
    // Closes the windows on the library; false when one stays open (a pending edit).
    bool closeWindows();
    void enterBrowseMode(bool readOnlyCopy = false);
    void showLibraryCaption(const QString &path);
    // A server database is connected: log in to its catalog, offer to create one, or
    // say why it cannot be used.
    void enterConnectedDatabase();
    // No library after all: the shell is reset, says why, and shows its system menu.
    void leaveWithoutLibrary(const QString &status);
    QWidget *window() const;

    TfrmMain &m_main;
    AppContext &m_ctx;
    ResourceViews *m_views = nullptr;
    ResourceOpener *m_opener = nullptr;
    ShellSession *m_session = nullptr;
    std::optional<std::pair<QString, QString>> m_unattended;
    StartupChoice m_lastLibrary; // what loginAgain opens
    std::unique_ptr<ForeignCopy> m_foreign; // the copy browsed, while it is

};

} // namespace vek
