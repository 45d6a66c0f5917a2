#pragma once

#include <QObject>

class QMenuBar;
class QWidget;

namespace vek {

class MainMenus;
class TfrmMain;

// The bars of the main window: the system menu bar and the resource menu share one host
// above the client area, so switching between them never destroys either; the tool bar
// and the grid tool bar dock at any edge and share one context menu.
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

private:
    void connectToolBars();

    TfrmMain &m_main;
    MainMenus &m_menus;
    QWidget *m_menuHost = nullptr;
    QMenuBar *m_resourceMenuBar = nullptr;
};

} // namespace vek
