/*
 * Runs the creation commands for system users: the wizard or table designer gathers choices,
 * ResourceCreation writes the catalog rows, the tree is rebuilt and the new row selected and
 * opened. tablesChanged is emitted whenever a table may have been added or changed.
 */
#include "NewResourceCommands.h"

#include "ResourceOpener.h"
#include "ResourceShell.h"
#include "TfrmMain.h"
#include "catalog/ResourceCreation.h"
#include "catalog/ui/ResourceTreeView.h"
#include "catalog/ui/ResourceTreeWidget.h"
#include "catalog/ui/TfrmTableDesign.h"
#include "form/ui/TfrmNewModal.h"
#include "import/ui/TfrmImportTable.h"
#include "platform/AppPaths.h"
#include "platform/Prompter.h"
#include "security/OperationLog.h"

namespace vek {

NewResourceCommands::NewResourceCommands(TfrmMain &main, AppContext &ctx, ResourceShell &shell, ResourceTreeView &tree)
    : QObject(&shell), m_main(main), m_ctx(ctx), m_shell(shell), m_tree(tree)
{
}

void NewResourceCommands::newResource(WizardUse use, const QString &table)
{
    if (!m_shell.requireSystemUser())
        return;
    const auto import = [this](QWidget *parent) {
        TfrmImportTable::ShowTableImport(m_ctx, parent);
        // Importing from inside the wizard can add tables, so listeners hear of it before the
        // wizard goes on.
        Q_EMIT tablesChanged();
    };
    const std::optional<WizardResult> result = TfrmNewModal::run(m_ctx, use, import, &m_main, table);
    if (!result)
        return;
    // Each row written is logged through WriteLogEntry with its kind and title.
    ResourceCreation creation(m_ctx, [this](const QString &kind, const QString &title) { WriteLogEntry(m_ctx, kind, title); });
    creation.setProgramDir(AppPaths::programDir());
    const CreationResult made = creation.create(use, *result, m_tree.selectedNode());
    if (!made.ok())
        return;
    // The tree walks the new rows as it walks all others: a form gets its own children.
    m_tree.rebuild();
    // Only the first created row is selected and opened; if the rebuilt tree has no item for its
    // code, nothing is selected but the resource still opens.
    if (QTreeWidgetItem *item = m_tree.tree()->itemForCode(made.rows.first().code))
        m_tree.tree()->setCurrentItem(item);
    const CreatedRow &row = made.rows.first();
    if (use == WizardUse::DataForm)
        m_shell.opener().openNewForm(row.id, FormMargins{result->leftMargin, result->topMargin});
    else
        m_shell.openResource(row.id, row.title, Picture::Grid);
}

void NewResourceCommands::newTable()
{
    if (!m_shell.requireSystemUser())
        return;
    const QString table = TfrmTableDesign::newTable(m_ctx, &m_main);
    if (table.isEmpty())
        return;
    Q_EMIT tablesChanged();
    // Answering Yes runs the wizard for a data form with the new table already chosen.
    if (m_ctx.prompter.question(Prompter::systemCaption(),
                                QStringLiteral("数据表“%1”已经建立，要为它建立数据窗体吗?").arg(table),
                                Prompter::Buttons::YesNo, Prompter::Icon::Question)
        == Prompter::Answer::Yes)
        newResource(WizardUse::DataForm, table);
}

void NewResourceCommands::addField(const QString &table)
{
    if (!m_shell.requireSystemUser() || table.isEmpty())
        return;
    if (TfrmTableDesign::addField(m_ctx, table, &m_main))
        Q_EMIT tablesChanged();
}

} // namespace vek
