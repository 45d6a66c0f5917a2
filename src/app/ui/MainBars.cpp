#include "MainBars.h"

#include "MainMenus.h"
#include "ResourceShell.h"
#include "TfrmMain.h"
#include "app/ShellSession.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace vek {

MainBars::MainBars(TfrmMain &main, MainMenus &menus) : QObject(&main), m_main(main), m_menus(menus)
{
    m_menuHost = new QWidget(&main);
    m_menuHost->setObjectName("menuHost");
    auto *menuLayout = new QVBoxLayout(m_menuHost);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    menuLayout->addWidget(m_menus.systemMenuBar());
    main.setMenuWidget(m_menuHost);
    m_menus.systemMenuBar()->hide();
    connectToolBars();
}

void MainBars::setResourceMenuBar(QMenuBar *bar)
{
    if (m_resourceMenuBar == bar)
        return;
    if (m_resourceMenuBar)
        m_resourceMenuBar->deleteLater();
    m_resourceMenuBar = bar;
    if (bar) {
        bar->setParent(m_menuHost);
        m_menuHost->layout()->addWidget(bar);
        // A rebuilt menu is left detached; "菜单管理" attaches it.
        bar->hide();
    }
}

bool MainBars::resourceMenuAttached() const
{
    return m_resourceMenuBar && !m_resourceMenuBar->isHidden();
}

void MainBars::toggleMenus()
{
    QMenuBar *system = m_menus.systemMenuBar();
    if (resourceMenuAttached()) {
        m_resourceMenuBar->hide();
        system->show();
    } else if (m_main.shell().session().libraryOpen() && m_resourceMenuBar) {
        m_resourceMenuBar->show();
        system->hide();
    } else {
        system->show();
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
            for (QToolBar *bar : {m_menus.toolBar(), m_menus.gridToolBar()}) {
                const bool visible = bar->isVisible();
                m_main.addToolBar(area, bar);
                bar->setVisible(visible);
            }
        });
    }
    on("actShowToolBar", [this] {
        m_menus.toolBar()->show();
        if (!m_main.mdiArea()->subWindowList().isEmpty())
            m_menus.gridToolBar()->show();
        m_main.updateActions();
    });
    on("actHideToolBar", [this] {
        m_menus.toolBar()->hide();
        m_menus.gridToolBar()->hide();
        m_main.updateActions();
    });
    for (QToolBar *bar : {m_menus.toolBar(), m_menus.gridToolBar()}) {
        connect(bar, &QToolBar::customContextMenuRequested, this,
                [this, bar](const QPoint &pos) { m_menus.toolBarMenu()->popup(bar->mapToGlobal(pos)); });
    }
}

} // namespace vek
