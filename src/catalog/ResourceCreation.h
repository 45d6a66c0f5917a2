#pragma once

#include "ResourceTree.h"
#include "ResourceTreeOps.h"
#include "WizardChoices.h"

#include <QList>
#include <QString>

namespace vek {

struct AppContext;

// One catalog row the creation wrote.
struct CreatedRow {
    int id = 0;
    QString title;
    QString code;       // child
    QString parentCode; // parent
    ResourceKind kind = ResourceKind::None;
};

struct CreationResult {
    OpStatus status = OpStatus::Failed;
    QList<CreatedRow> rows; // the resource first, then its companion grid
    bool ok() const { return status == OpStatus::Done; }
};

// Writes what the new data window wizard produced: a data form (with its optional
// companion grid) or a grid application, all rows in one transaction, each with the next
// tree code, under the directory that holds the selected node.
class ResourceCreation {
public:
    using LogWriter = ResourceTreeOps::LogWriter;

    explicit ResourceCreation(AppContext &ctx, LogWriter log = {});
    void setProgramDir(const QString &dir) { m_programDir = dir; }

    // Whether a resource of this kind is titled exactly so. Throws DbError.
    bool exists(const QString &title, ResourceKind kind);

    // Checks the result again (an answer may have gone stale while the wizard was open),
    // writes the rows, and logs ("新建", title) once they are stored. Messages go to the
    // prompter.
    CreationResult create(WizardUse use, WizardResult result, const NodeRef &selected);

    // The table name as stored: the program folder's prefix is left off; a table of an
    // external source is cut to its file name without extension (a "dbo." owner is kept).
    static QString storedTableName(const QString &table, const QString &programDir, bool external);

private:
    int insertRow(const QList<std::pair<QString, QVariant>> &values);

    AppContext &m_ctx;
    LogWriter m_log;
    QString m_programDir;
};

} // namespace vek
