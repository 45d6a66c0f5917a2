/*
 * Builds and switches the main window's bars. The constructor puts the system menu bar into a host
 * widget set as the window's menu widget, wires the tool bar actions, restores the tool bars from
 * the settings file and then shows the right menu; resource menu bars added later join the same
 * host. Which menu shows is decided in applyMenus alone, from m_resourceMenuWanted, whether a
 * resource bar exists and whether a library is open.
 */
#include "MainBars.h"

#include "MainMenus.h"
#include "TfrmMain.h"
#include "app/SettingsDefaults.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace vek {

namespace {

// Tool bar edges as the settings file names them.
const std::pair<const char *, Qt::ToolBarArea> kEdges[] = {{"Top", Qt::TopToolBarArea},
                                                           {"Bottom", Qt::BottomToolBarArea},
                                                           {"Left", Qt::LeftToolBarArea},
                                                           {"Right", Qt::RightToolBarArea}};

} // namespace

MainBars::MainBars(TfrmMain &main, MainMenus &menus) : QObject(&main), m_main(main), m_menus(menus)
{
    m_menuHost = new QWidget(&main);
    m_menuHost->setObjectName("menuHost");
    auto *menuLayout = new QVBoxLayout(m_menuHost);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    menuLayout->addWidget(m_menus.systemMenuBar());
    main.setMenuWidget(m_menuHost);
    connectToolBars();
    restoreToolBar();
    applyMenus();
}

void MainBars::setResourceMenuBar(QMenuBar *bar)
{
    if (m_resourceMenuBar != bar) {
        // deleteLater defers the deletion to the event loop, so the old bar survives the rest of
        // the current event.
        if (m_resourceMenuBar)
            m_resourceMenuBar->deleteLater();
        m_resourceMenuBar = bar;
        if (bar) {
            bar->setParent(m_menuHost);
            m_menuHost->layout()->addWidget(bar);
        }
    }
    // A rebuilt menu is left detached; "菜单管理" attaches it.
    m_resourceMenuWanted = false;
    applyMenus();
}

bool MainBars::resourceMenuAttached() const
{
    return m_resourceMenuBar && !m_resourceMenuBar->isHidden();
}

void MainBars::toggleMenus()
{
    // Wanted only when no resource menu shows now, a library is open and a bar exists: from the
    // resource menu this always goes back to the system bar.
    m_resourceMenuWanted = !resourceMenuAttached() && m_main.libraryOpen() && m_resourceMenuBar;
    applyMenus();
}

void MainBars::applyMenus()
{
    // With no library the resource menu is never shown, and the wish is dropped so reopening a
    // library starts on the system bar.
    if (!m_main.libraryOpen())
        m_resourceMenuWanted = false;
    const bool resource = m_resourceMenuWanted && m_resourceMenuBar;
    if (m_resourceMenuBar)
        m_resourceMenuBar->setVisible(resource);
    m_menus.systemMenuBar()->setVisible(!resource);
}

void MainBars::restoreToolBar()
{
    const QString edge = SettingText(m_main.context().ini, "ToolBar", "Dock");
    Qt::ToolBarArea dock = Qt::TopToolBarArea;
    // Compared case-insensitively; a missing or unknown value keeps the default Top, e.g. "left"
    // gives Left, "middle" gives Top.
    for (const auto &[name, area] : kEdges) {
        if (edge.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            dock = area;
    }
    dockToolBars(dock);
    m_menus.toolBar()->setVisible(SettingBool(m_main.context().ini, "ToolBar", "Visible"));
}

void MainBars::saveToolBar()
{
    IniFile &ini = m_main.context().ini;
    // isHidden rather than isVisible: the latter is false whenever the main window itself is not
    // shown, which would save a shown bar as hidden.
    ini.setBool("ToolBar", "Visible", !m_menus.toolBar()->isHidden());
    const Qt::ToolBarArea area = m_main.toolBarArea(m_menus.toolBar());
    // An area outside the four edges matches no entry and leaves Dock unchanged.
    for (const auto &[name, edge] : kEdges) {
        if (edge == area)
            ini.setValue("ToolBar", "Dock", QString::fromLatin1(name));
    }
}

void MainBars::dockToolBars(Qt::ToolBarArea area)
{
    // The grid tool bar gets a row (or column) of its own: on one line it is cut off.
    m_main.removeToolBarBreak(m_menus.gridToolBar());
    // The old break is removed first so repeated docking leaves one break; each bar's hidden state
    // is read before addToolBar moves it and restored after, so docking changes no bar's
    // visibility.
    for (QToolBar *bar : {m_menus.toolBar(), m_menus.gridToolBar()}) {
        const bool hidden = bar->isHidden();
        if (bar == m_menus.gridToolBar())
            m_main.addToolBarBreak(area);
        m_main.addToolBar(area, bar);
        bar->setHidden(hidden);
    }
}

void MainBars::connectToolBars()
{
    auto on = [this](const char *name, auto slot) {
        connect(m_main.action(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    const std::pair<const char *, Qt::ToolBarArea> docks[] = {{"actDockTop", Qt::TopToolBarArea},
                                                              {"actDockBottom", Qt::BottomToolBarArea},
                                                              {"actDockLeft", Qt::LeftToolBarArea},
                                                              {"actDockRight", Qt::RightToolBarArea}};
    for (const auto &[name, area] : docks) {
        on(name, [this, area = area] {
            dockToolBars(area);
            saveToolBar();
        });
    }
    on("actShowToolBar", [this] {
        m_menus.toolBar()->show();
        // The grid tool bar is shown only while some child window is open.
        if (!m_main.mdiArea()->subWindowList().isEmpty())
            m_menus.gridToolBar()->show();
        saveToolBar();
        m_main.updateActions();
    });
    on("actHideToolBar", [this] {
        m_menus.toolBar()->hide();
        m_menus.gridToolBar()->hide();
        saveToolBar();
        m_main.updateActions();
    });
    for (QToolBar *bar : {m_menus.toolBar(), m_menus.gridToolBar()}) {
        connect(bar, &QToolBar::customContextMenuRequested, this,
                [this, bar](const QPoint &pos) { m_menus.toolBarMenu()->popup(bar->mapToGlobal(pos)); });
    }
}

} // namespace vek
