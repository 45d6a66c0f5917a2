#include "GridCommands.h"

#include "MainMenus.h"
#include "TfrmMain.h"
#include "grid/ui/TfrmDBGrid.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QToolBar>

namespace vek {

GridCommands::GridCommands(TfrmMain &main) : QObject(&main), m_main(main)
{
    // Commands the grid window has itself: the shell triggers the window's own action,
    // which checks the user's rights as a click in the window would.
    const std::pair<const char *, const char *> forwarded[] = {
        {"actFirst", "popFirst"},           {"actPrior", "popPrior"},
        {"actNext", "popNext"},             {"actLast", "popLast"},
        {"actAddRecord", "popAdd"},         {"actInsertRecord", "popInsert"},
        {"actDeleteRecord", "popDelete"},   {"actDeleteSelected", "popMultiDelete"},
        {"actAddCopy", "popAddCopy"},       {"actInsertCopy", "popInsertCopy"},
        {"actMultiCopy", "popMultiCopy"},   {"actClearRecords", "popClear"},
        {"actRefresh", "actRefresh"},       {"actFilterFind", "actFilter"},
        {"actGroupView", "actGroup"},       {"actEnterMode", "popEnterMode"},
        {"actCarry", "popCarry"},
    };
    for (const auto &[shell, grid] : forwarded)
        forward(shell, grid);
    for (const char *check : {"actEdit", "actEnterMode", "actCarry"})
        m_main.action(QString::fromLatin1(check))->setCheckable(true);
    m_main.action("actEdit")->setToolTip(QStringLiteral("编辑模式"));

    connect(m_main.action("actEdit"), &QAction::triggered, this, [this](bool on) {
        if (TfrmDBGrid *grid = currentGrid())
            grid->setEditMode(on);
        m_main.updateActions();
    });
    connect(m_main.action("actCancelEdit"), &QAction::triggered, this, [this] {
        if (TfrmDBGrid *grid = currentGrid())
            grid->cancelEdit();
    });
    connect(m_main.mdiArea(), &QMdiArea::subWindowActivated, this, &GridCommands::windowChanged);
}

TfrmDBGrid *GridCommands::currentGrid() const
{
    // The current window, even while the main window itself is not the active one.
    QMdiSubWindow *sub = m_main.mdiArea()->currentSubWindow();
    auto *grid = sub ? qobject_cast<TfrmDBGrid *>(sub->widget()) : nullptr;
    // A school mode shows its student list, not the table the commands act on.
    return grid && !grid->schoolPanel() ? grid : nullptr;
}

void GridCommands::forward(const char *shellAction, const char *gridAction)
{
    connect(m_main.action(QString::fromLatin1(shellAction)), &QAction::triggered, this, [this, gridAction] {
        TfrmDBGrid *grid = currentGrid();
        QAction *target = grid ? grid->action(QString::fromLatin1(gridAction)) : nullptr;
        if (target && target->isEnabled())
            target->trigger();
        m_main.updateActions();
    });
}

void GridCommands::windowChanged()
{
    if (TfrmDBGrid *grid = currentGrid()) {
        connect(grid, &TfrmDBGrid::editModeChanged, &m_main, &TfrmMain::updateActions, Qt::UniqueConnection);
        for (const char *check : {"popEnterMode", "popCarry"})
            connect(grid->action(QString::fromLatin1(check)), &QAction::toggled, &m_main, &TfrmMain::updateActions,
                    Qt::UniqueConnection);
        m_main.menus().gridToolBar()->show();
    } else {
        m_main.menus().gridToolBar()->hide();
    }
    m_main.updateActions();
}

void GridCommands::syncChecks()
{
    TfrmDBGrid *grid = currentGrid();
    auto setCheck = [this](const char *name, bool on) {
        QAction *a = m_main.action(QString::fromLatin1(name));
        const QSignalBlocker block(a);
        a->setChecked(on);
    };
    setCheck("actEdit", grid && grid->editMode());
    const bool acrossFirst = !grid || grid->action("popEnterMode")->isChecked();
    setCheck("actEnterMode", grid && acrossFirst);
    m_main.action("actEnterMode")->setToolTip(acrossFirst ? QStringLiteral("回车向右") : QStringLiteral("回车向下"));
    setCheck("actCarry", grid && grid->action("popCarry")->isChecked());
    if (grid && !grid->session().mayUpdate())
        m_main.action("actEdit")->setEnabled(false);
}

} // namespace vek
