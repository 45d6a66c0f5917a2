#pragma once

#include "platform/AppContext.h"

#include <QObject>

namespace vek {

class NewResourceCommands;
class ResourceShell;
class ResourceTreeView;
class TfrmMain;

// The views of the resource panel in the main window: the resource tree with its outlook
// bar and resource menu, and the data-table list. Builds them, switches between them and
// hands what the user chooses there to the shell to open.
class ResourceViews : public QObject {
    Q_OBJECT
public:
    ResourceViews(TfrmMain &main, AppContext &ctx, ResourceShell &shell);

    ResourceTreeView *treeView() const { return m_tree; }
    NewResourceCommands *newResources() const { return m_newResources; }

    // Build tree: the tree, the outlook bar and the resource menu from one walk.
    void rebuildTree();
    void toggleDataTables();
    void fillDataTables();
    void switchTreeAndOutlook();
    // "打开" of the resource menu: the selected table while the data-table list is in
    // front, else the selected tree node.
    void openSelected();

private:
    // After every build, whoever asked for it: the menu bar comes from the new menu.
    void treeRebuilt();

    TfrmMain &m_main;
    AppContext &m_ctx;
    ResourceShell &m_shell;
    ResourceTreeView *m_tree = nullptr;
    NewResourceCommands *m_newResources = nullptr;
};

} // namespace vek
