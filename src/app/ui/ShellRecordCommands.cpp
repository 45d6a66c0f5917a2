/*
 * Maps the shell's record actions onto RecordCommand values and runs each on the record window
 * that is current in the MDI area. It also keeps those actions' checks, enabled states and the
 * record tool bar in step with that window. kCommands serves both directions: the constructor
 * connects every listed action to run its command, and sync walks the same table to disable what
 * the window lacks or refuses. After each command and each window change, TfrmMain::updateActions
 * runs. It enables actions from the shell's rules and then calls sync, so sync only ever turns
 * actions off.
 */
#include "ShellRecordCommands.h"

#include "MainMenus.h"
#include "TfrmMain.h"
#include "grid/ui/RecordWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QToolBar>

namespace vek {

namespace {

// Each name must be an action that MainMenus holds. sync dereferences what action() returns for
// every row.
const std::pair<const char *, RecordCommand> kCommands[] = {
    {"actFirst", RecordCommand::First},
    {"actPrior", RecordCommand::Prior},
    {"actNext", RecordCommand::Next},
    {"actLast", RecordCommand::Last},
    {"actAddRecord", RecordCommand::Add},
    {"actInsertRecord", RecordCommand::Insert},
    {"actDeleteRecord", RecordCommand::Delete},
    {"actDeleteSelected", RecordCommand::MultiDelete},
    {"actAddCopy", RecordCommand::AddCopy},
    {"actInsertCopy", RecordCommand::InsertCopy},
    {"actMultiCopy", RecordCommand::MultiCopy},
    {"actClearRecords", RecordCommand::Clear},
    {"actCancelEdit", RecordCommand::Cancel},
    {"actRefresh", RecordCommand::Refresh},
    {"actFilterFind", RecordCommand::FilterFind},
    {"actGroupView", RecordCommand::GroupView},
    {"actEnterMode", RecordCommand::EnterMode},
    {"actCarry", RecordCommand::Carry},
    {"actPrintPreview", RecordCommand::PrintPreview},
    {"actPrint", RecordCommand::Print},
    {"actPrintSetup", RecordCommand::PrintSetup},
    {"actExport", RecordCommand::Export},
    {"actAppend", RecordCommand::ImportAppend},
    {"actInsertData", RecordCommand::ImportInsert},
    {"actInsertPicture", RecordCommand::InsertPicture},
    {"actClearPicture", RecordCommand::ClearPicture},
    {"actInsertAttachment", RecordCommand::InsertAttachment},
    {"actOpenAttachment", RecordCommand::OpenAttachment},
    {"actDeleteAttachment", RecordCommand::DeleteAttachment},
};

} // namespace

ShellRecordCommands::ShellRecordCommands(TfrmMain &main) : QObject(&main), m_main(main)
{
    for (const auto &[name, command] : kCommands) {
        // Lambdas cannot capture structured bindings before C++20, so command is copied in by
        // init-capture.
        connect(m_main.action(QString::fromLatin1(name)), &QAction::triggered, this, [this, command = command] {
            // Support and permission are checked again at trigger time. A refused command is
            // skipped silently, but updateActions still runs.
            if (RecordWindow *w = currentWindow(); w && w->supports(command) && w->isEnabled(command))
                w->run(command);
            m_main.updateActions();
        });
    }
    // These three are checkable. Their ticks are set by sync from the current window's state.
    for (const char *check : {"actEdit", "actEnterMode", "actCarry"})
        m_main.action(QString::fromLatin1(check))->setCheckable(true);
    m_main.action("actEdit")->setToolTip(QStringLiteral("编辑模式"));

    // triggered carries the new check state, which becomes the window's edit mode.
    connect(m_main.action("actEdit"), &QAction::triggered, this, [this](bool on) {
        if (RecordWindow *w = currentWindow())
            w->setEditMode(on);
        m_main.updateActions();
    });
    // QMdiArea also emits this with a null window when none is active, which hides the tool bar.
    connect(m_main.mdiArea(), &QMdiArea::subWindowActivated, this, &ShellRecordCommands::windowChanged);
}

RecordWindow *ShellRecordCommands::currentWindow() const
{
    // The current window, even while the main window itself is not the active one.
    QMdiSubWindow *sub = m_main.mdiArea()->currentSubWindow();
    // A sub-window holding some other widget yields null here. takesRecordCommands then filters
    // out record windows that refuse commands.
    auto *w = sub ? dynamic_cast<RecordWindow *>(sub->widget()) : nullptr;
    return w && w->takesRecordCommands() ? w : nullptr;
}

void ShellRecordCommands::windowChanged()
{
    if (RecordWindow *w = currentWindow()) {
        // Set on each activation, so the window's own state changes also reach updateActions.
        w->setStateListener([this] { m_main.updateActions(); });
        m_main.menus().gridToolBar()->show();
    } else {
        m_main.menus().gridToolBar()->hide();
    }
    m_main.updateActions();
}

void ShellRecordCommands::sync()
{
    RecordWindow *w = currentWindow();
    auto setCheck = [this](const char *name, bool on) {
        QAction *a = m_main.action(QString::fromLatin1(name));
        // setChecked emits toggled. The blocker keeps this sync from reaching any toggled listener
        // as if the user had clicked.
        const QSignalBlocker block(a);
        a->setChecked(on);
    };
    setCheck("actEdit", w && w->editMode());
    // With no window, acrossFirst is true. The check stays off, but the tooltip reads "回车向右".
    const bool acrossFirst = !w || w->isChecked(RecordCommand::EnterMode);
    setCheck("actEnterMode", w && acrossFirst);
    m_main.action("actEnterMode")->setToolTip(acrossFirst ? QStringLiteral("回车向右") : QStringLiteral("回车向下"));
    setCheck("actCarry", w && w->isChecked(RecordCommand::Carry));
    // Without update rights editing is off, even if the shell's rules enabled it.
    if (w && !w->rights().update)
        m_main.action("actEdit")->setEnabled(false);
    // A command the window lacks or refuses now is not offered.
    for (const auto &[name, command] : kCommands) {
        QAction *a = m_main.action(QString::fromLatin1(name));
        // This only turns actions off. An action the shell disabled stays disabled even if the
        // window supports the command.
        if (w && a->isEnabled() && !(w->supports(command) && w->isEnabled(command)))
            a->setEnabled(false);
    }
}

} // namespace vek
