#pragma once

#include "catalog/WizardChoices.h"
#include "platform/AppContext.h"

#include <QObject>

namespace vek {

class ResourceShell;
class ResourceTreeView;
class TfrmMain;

// "新建窗体(&N)", "表格应用(&G)" and, in the data-table list, "新建数据表" and "增加字段":
// runs the wizard or the table designer, writes the rows, shows the new node in the
// tree and opens the new resource at once.
class NewResourceCommands : public QObject {
    Q_OBJECT
public:
    NewResourceCommands(TfrmMain &main, AppContext &ctx, ResourceShell &shell, ResourceTreeView &tree);

    // table: chosen in the wizard from the start.
    void newResource(WizardUse use, const QString &table = {});
    void newTable();
    void addField(const QString &table);

Q_SIGNALS:
    void tablesChanged();

private:
    TfrmMain &m_main;
    AppContext &m_ctx;
    ResourceShell &m_shell;
    ResourceTreeView &m_tree;
};

} // namespace vek
