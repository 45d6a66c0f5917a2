#pragma once

#include <QObject>

class QMenuBar;
class QWidget;

namespace vek {

class MainMenus;
class TfrmMain;

// The bars of the main window. The system menu bar and the resource menu share one host
// above the client area, so switching between them never destroys either, and one of them
// always shows: the resource menu while the user asked for it ("菜单管理") with a library
// open, else the system menu bar. The tool bar and the grid tool bar dock at one edge; the
// tool bar's shown state and edge are kept in the settings file.
class MainBars : public QObject {
    Q_OBJECT
public:
    MainBars(TfrmMain &main, MainMenus &menus);

    // The menu bar built from the resource tree (replaces the previous one), detached.
    void setResourceMenuBar(QMenuBar *bar);
    QMenuBar *resourceMenuBar() const { return m_resourceMenuBar; }
    bool resourceMenuAttached() const;
    // "菜单管理": switches between the resource menu and the system menu bar.
    void toggleMenus();
    // Shows the menu the shell's state calls for; after every change of library or user.
    void applyMenus();

    // Writes the tool bar's shown state and edge to the settings file.
    void saveToolBar();

private:
    void connectToolBars();
    void restoreToolBar();
    void dockToolBars(Qt::ToolBarArea area);

    TfrmMain &m_main;
    MainMenus &m_menus;
    QWidget *m_menuHost = nullptr;
    QMenuBar *m_resourceMenuBar = nullptr;
    bool m_resourceMenuWanted = false;
};

} // namespace vek
