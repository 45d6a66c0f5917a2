#pragma once

#include "form/FormPlacement.h"

#include "ResourceKinds.h"
#include "platform/AppContext.h"

#include <QObject>
#include <QString>

class QWidget;

namespace vek {

struct CurrentResource;
struct GridResource;
class TfrmDBGrid;
class ResourceShell;
class TfrmMain;

// Opens what the user chose in the tree, the outlook bar, the resource menu or by
// title: it checks what the user may reach first, prepares the resource's state, and
// hands it to the handler the kind registry names for it.
class ResourceOpener : public QObject {
    Q_OBJECT
public:
    ResourceOpener(TfrmMain &main, AppContext &ctx, ResourceShell &shell);

    ResourceKinds &kinds() { return m_kinds; }

    void openResource(int id, const QString &title, int picture);
    void openByTitle(const QString &title);
    // Opens what the tree shows under title as a double-click there would (the first such
    // node), else the built-in title; returns the window it opened or showed, if any.
    QWidget *openShown(const QString &title);
    void openDataTable(const QString &table);
    // A data form fresh from the new data window wizard, laid out with its margins.
    void openNewForm(int id, const FormMargins &margins);
    // The choice lists and the code tables of a resource (its title, its physical table),
    // for system users only. True when lists were saved.
    bool openChoiceLists(const QString &title, const QString &table);
    void openCodeTables(const QString &title);
    // The grid window of a resource, opened as an MDI child (or the one already open).
    TfrmDBGrid *showGrid(const GridResource &g);
    // The open window of a catalog resource (by id; a plain table's by title), or nullptr.
    QWidget *openWindow(int resourceId, const QString &title = {}) const;

private:
    void registerKinds();
    void notAvailable(const QString &title);
    // A library is open; else the user is told to log in first and may log in again to
    // the library last open.
    bool requireLibrary();
    // A title that names no built-in window: the catalog's resource of that title.
    void openCatalogTitle(const QString &title);
    void openExternal(const CurrentResource &r);

    TfrmMain &m_main;
    AppContext &m_ctx;
    ResourceShell &m_shell;
    ResourceKinds m_kinds;
};

} // namespace vek
