/*
 * Performs the edits of the catalog tree on usys_system: new directories and external resources,
 * renaming, removing, moving, sibling order, outlook icons, and a read-only property view. Most
 * operations run through guarded, which returns NotAllowed unless the user is at level 0 and the
 * database is open, and which turns a DbError into an error prompt and a Failed result.
 * Multi-statement writes run in a Transaction that is committed only at the end, so an exception
 * skips the commit. Each OpResult carries the id, codes, title and picture the caller needs to
 * update its views; pictures come from TreePictureOf with the optional m_resolve lookup.
 */
#include "ResourceTreeOps.h"
#include "ResourceKind.h"

#include "IncrementCode.h"
#include "SystemRow.h"
#include "platform/AppContext.h"
#include "platform/AppPaths.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QDateTime>
#include <QDir>
#include <QSet>
#include <algorithm>

namespace vek {

namespace {

const QString kNewDirectoryTitle = QStringLiteral("新目录");

// Appends the dialect's returning clause for id to the INSERT; an insert that yields no row throws
// DbError instead of returning 0.
int insertReturningId(TDModule &db, const QString &sql, Binds binds)
{
    Query q(db, sql + db.dialect().returning(QStringLiteral("id")), binds);
    if (!q.next())
        throw DbError(QStringLiteral("新记录没有标识"), sql);
    return q.value(0).toInt();
}

// True only for forms and grids that have a FirstTable; those without one get the directory
// picture and fail this test.
bool isFormOrGridPicture(int picture)
{
    return picture == Picture::DataForm || picture == Picture::Grid;
}

} // namespace

ResourceTreeOps::ResourceTreeOps(AppContext &ctx, LogWriter log)
    : m_ctx(ctx), m_log(std::move(log)), m_programDir(AppPaths::programDir())
{
}

bool ResourceTreeOps::allowed() const
{
    // Every operation needs level 0, the same level that sees every resource in the tree.
    return m_ctx.user.level == 0 && m_ctx.db.isOpen();
}

template <typename F>
OpResult ResourceTreeOps::guarded(F &&f)
{
    // The check comes before the try, so a user who is not allowed never reaches the database.
    if (!allowed())
        return OpResult{OpStatus::NotAllowed};
    try {
        return f();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return OpResult{OpStatus::Failed};
    }
}

QString ResourceTreeOps::resolve(const QString &stored) const
{
    return m_resolve ? m_resolve(stored) : AppPaths::resolveStoredPath(stored);
}

bool ResourceTreeOps::titleTaken(const QString &title, int exceptId)
{
    // Counts other rows with this title, ignoring case; exceptId excludes the row being renamed,
    // and with 0 every row whose id is not 0 is counted.
    return Query::scalar(m_ctx.db,
                         "SELECT count(*) FROM usys_system WHERE id <> :HostIndex AND "
                             + m_ctx.db.dialect().ciEquals(QStringLiteral("AppTitle"), QStringLiteral(":HostTitle")),
                         {{":HostIndex", exceptId}, {":HostTitle", title}})
               .toInt()
        > 0;
}

QString ResourceTreeOps::containerCode(const NodeRef &selected)
{
    // Picks the parent code for a new row: nothing selected or a missing row gives root "0"; a
    // form's child view, or a form or grid itself, gives its parent so the new row becomes a
    // sibling; a directory or any other resource gives its own child code so the new row goes
    // below it.
    if (!selected.isValid())
        return QStringLiteral("0");
    bool found = false;
    const ResourceRow row = ResourceTree::readRow(m_ctx.db, selected.resourceId, &found);
    if (!found)
        return QStringLiteral("0");
    if (selected.isFormChild())
        return row.parent;
    if (row.isDirectory())
        return row.child;
    return isFormOrGridPicture(TreePictureOf(row, m_resolve)) ? row.parent : row.child;
}

OpResult ResourceTreeOps::insertDirectory(const QString &parentCode)
{
    Transaction tx(m_ctx.db);
    OpResult r{OpStatus::Done};
    // The next code is taken inside the same transaction as the insert that uses it.
    r.code = NextTreeCode(m_ctx.db);
    r.parentCode = parentCode;
    r.title = kNewDirectoryTitle;
    r.picture = Picture::Directory;
    // New directories get dispID 0, so they sort by id among any siblings also at 0.
    r.id = insertReturningId(m_ctx.db,
                             QStringLiteral("INSERT INTO usys_system (parent, child, AppTitle, dispID) "
                                            "VALUES (:HostParendid, :hostcurrentid, :hostdesc, :hostdispid)"),
                             {{":HostParendid", parentCode},
                              {":hostcurrentid", r.code},
                              {":hostdesc", kNewDirectoryTitle},
                              {":hostdispid", 0}});
    tx.commit();
    return r;
}

OpResult ResourceTreeOps::newMainDirectory()
{
    return guarded([&] { return insertDirectory(QStringLiteral("0")); });
}

OpResult ResourceTreeOps::newSubDirectory(const NodeRef &selected)
{
    return guarded([&] { return insertDirectory(containerCode(selected)); });
}

OpResult ResourceTreeOps::rename(const NodeRef &node, const QString &newTitle)
{
    return guarded([&]() -> OpResult {
        const QString title = newTitle.trimmed();
        // Form child views are not rows, and a blank title is refused before any query runs.
        if (node.isFormChild() || !node.isValid() || title.isEmpty())
            return OpResult{OpStatus::Refused};
        bool found = false;
        const ResourceRow row = ResourceTree::readRow(m_ctx.db, node.id, &found);
        if (!found)
            return OpResult{OpStatus::Refused};
        OpResult r{OpStatus::Done, row.id};
        r.title = title;
        // A title unchanged after trimming returns Done without writing or checking uniqueness.
        if (title == row.title)
            return r;
        TDModule &db = m_ctx.db;
        // Only resources must have unique titles; a directory may share its title with anything.
        if (!row.isDirectory() && titleTaken(title, row.id)) {
            m_ctx.prompter.error(QStringLiteral("应用已经存在,修改错误!"));
            return OpResult{OpStatus::Refused};
        }
        Transaction tx(db);
        Query::run(db, QStringLiteral("UPDATE usys_system SET AppTitle = :hostcaption WHERE id = :HostIndex"),
                   {{":hostcaption", title}, {":HostIndex", row.id}});
        if (!row.isDirectory()) {
            // The title is the key of the resource's dictionary rows and templates.
            const SqlDialect &d = db.dialect();
            const struct {
                const char *table;
                const char *column;
            } dependants[] = {{"usys_dict", "TableName"}, {"usys_dotab", "AppName"}, {"usys_xlstab", "AppName"}};
            for (const auto &dep : dependants) {
                const QString table = QString::fromLatin1(dep.table);
                const QString column = QString::fromLatin1(dep.column);
                // A dependant table that does not exist is skipped, not created.
                if (!db.tableExists(table))
                    continue;
                // The old title is matched case-insensitively, so rows stored as "sales" follow a
                // rename of "Sales".
                Query::run(db,
                           "UPDATE " + table + " SET " + column + " = :HostNewTitle WHERE "
                               + d.ciEquals(column, QStringLiteral(":HostOldTitle")),
                           {{":HostNewTitle", title}, {":HostOldTitle", row.title}});
            }
        }
        tx.commit();
        return r;
    });
}

OpResult ResourceTreeOps::remove(const NodeRef &node)
{
    return guarded([&]() -> OpResult {
        // The children of a data form are views of the form, not rows of their own.
        if (node.isFormChild() || !node.isValid())
            return OpResult{OpStatus::Refused};
        TDModule &db = m_ctx.db;
        bool found = false;
        const ResourceRow row = ResourceTree::readRow(db, node.id, &found);
        if (!found)
            return OpResult{OpStatus::Refused};
        // Any row hanging below would be lost from the tree, a data form's included.
        const int below = Query::scalar(db,
                                        QStringLiteral("SELECT count(*) FROM usys_system "
                                                       "WHERE parent = :HostCode AND id <> :HostIndex"),
                                        {{":HostCode", row.child}, {":HostIndex", row.id}})
                              .toInt();
        // With an empty child code the count is ignored and removal goes ahead.
        if (below > 0 && !row.child.isEmpty()) {
            m_ctx.prompter.error(QStringLiteral("该结点包含子结点，请先删除其子结点后，再对其进行删除！"));
            return OpResult{OpStatus::Refused};
        }
        const int picture = TreePictureOf(row, m_resolve);
        QString question;
        // Directory pictures get a plain question; a Grid picture is named as a data grid, and
        // every other picture as a data form.
        if (picture == Picture::Directory || picture == Picture::DirectoryAlt) {
            question = "是否确定要删除:[" + row.title + "]?";
        } else {
            const QString kind = picture == Picture::Grid ? QStringLiteral("数据表格") : QStringLiteral("数据窗体");
            question = "是否确定要删除" + kind + ":[" + row.title + "]?";
        }
        if (!m_ctx.prompter.confirmDestructive(question))
            return OpResult{OpStatus::Declined};
        Transaction tx(db);
        // The log entry is written inside the transaction, before the delete.
        if (m_log)
            m_log(QStringLiteral("删除"), row.title);
        // Only the usys_system row itself is deleted here.
        Query::run(db, QStringLiteral("DELETE FROM usys_system WHERE id = :HostIndex"), {{":HostIndex", row.id}});
        tx.commit();
        OpResult r{OpStatus::Done, row.id};
        r.title = row.title;
        return r;
    });
}

OpResult ResourceTreeOps::move(const NodeRef &dragged, const NodeRef &target)
{
    return guarded([&]() -> OpResult {
        const OpResult refused{OpStatus::Refused};
        if (!dragged.isValid() || !target.isValid() || dragged.isFormChild() || target.isFormChild())
            return refused;
        TDModule &db = m_ctx.db;
        // All rows are read once so that parents can be followed in memory; byCode maps a child
        // code to every row carrying it, duplicates included.
        const QList<ResourceRow> rows = ResourceTree::readRows(db);
        const ResourceRow *from = nullptr, *to = nullptr;
        QMultiHash<QString, const ResourceRow *> byCode;
        for (const ResourceRow &r : rows) {
            if (r.id == dragged.id)
                from = &r;
            if (r.id == target.id)
                to = &r;
            byCode.insert(r.child, &r);
        }
        // Refused when either row is missing, when both are the same row, or when the dragged node
        // already sits directly under the target.
        if (!from || !to || from == to || to->child == from->parent)
            return refused;
        // Only nodes drawn as directories can receive a row; that includes Untyped rows and forms
        // or grids without FirstTable.
        if (TreePictureOf(*to, m_resolve) != Picture::Directory)
            return refused;
        // A data form's own rows stay with the form.
        for (const ResourceRow *p : byCode.values(from->parent)) {
            if (TreePictureOf(*p, m_resolve) == Picture::DataForm)
                return refused;
        }
        // The target must not lie below the dragged node (nor be a copy of its code).
        QList<QString> pending{to->child};
        QSet<QString> seen;
        while (!pending.isEmpty()) {
            // Climbs from the target's code through the parents of every row with that code:
            // dragging code "A" onto "C", whose parent is "B", which lies under "A", reaches "A"
            // and is refused.
            const QString code = pending.takeLast();
            if (code == from->child)
                return refused;
            // The root ends a branch, and seen stops a loop among parent codes.
            if (code == QLatin1String("0") || seen.contains(code))
                continue;
            seen.insert(code);
            for (const ResourceRow *r : byCode.values(code))
                pending.append(r->parent);
        }
        if (m_ctx.prompter.question(QStringLiteral("确认信息"), QStringLiteral("是否确认要移动该节点?"),
                                    Prompter::Buttons::YesNo, Prompter::Icon::Question)
            != Prompter::Answer::Yes)
            return OpResult{OpStatus::Declined};
        // A single statement with no transaction: only the parent code changes, and dispID keeps
        // its old value.
        Query::run(db, QStringLiteral("UPDATE usys_system SET parent = :hostparentid WHERE id = :HostIndex"),
                   {{":hostparentid", to->child}, {":HostIndex", from->id}});
        OpResult r{OpStatus::Done, from->id};
        r.parentCode = to->child;
        r.title = from->title;
        return r;
    });
}

QList<SiblingEntry> ResourceTreeOps::siblings(const NodeRef &node, QString *parentCode)
{
    QList<SiblingEntry> out;
    // Not run through guarded: a refusal and a database error both return an empty list, the error
    // after a prompt.
    if (!allowed() || !node.isValid() || node.isFormChild())
        return out;
    try {
        bool found = false;
        const ResourceRow row = ResourceTree::readRow(m_ctx.db, node.id, &found);
        if (!found)
            return out;
        // parentCode is written only when the row is found; otherwise the caller's value is left
        // untouched.
        if (parentCode)
            *parentCode = row.parent;
        QList<ResourceRow> rows;
        for (const ResourceRow &r : ResourceTree::readRows(m_ctx.db)) {
            if (r.parent == row.parent)
                rows.append(r);
        }
        // Uses the same order as the walk, so the list matches the tree.
        std::sort(rows.begin(), rows.end(), DisplayOrderBefore);
        for (const ResourceRow &r : rows)
            out.append(SiblingEntry{r.id, r.title});
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        out.clear();
    }
    return out;
}

OpResult ResourceTreeOps::saveOrder(const QString &parentCode, const QList<SiblingEntry> &entries)
{
    return guarded([&]() -> OpResult {
        // By title, as the order list shows titles: siblings that share a title share
        // the position written last. Rows of other directories are left alone.
        Transaction tx(m_ctx.db);
        // Each entry's index becomes its dispID: entries [X, Y, X] leave both rows titled X at 2
        // and the row titled Y at 1.
        for (int i = 0; i < entries.size(); ++i) {
            Query::run(m_ctx.db,
                       QStringLiteral("UPDATE usys_system SET dispID = :HostID "
                                      "WHERE AppTitle = :HostApptitle AND parent = :HostParent"),
                       {{":HostID", i}, {":HostApptitle", entries[i].title}, {":HostParent", parentCode}});
        }
        tx.commit();
        return OpResult{OpStatus::Done};
    });
}

bool ResourceTreeOps::isExternalEntryAcceptable(const QString &title, const QString &address,
                                                const std::function<QString(const QString &)> &resolve)
{
    const QString a = address.trimmed();
    // A resource without a title could be found by nothing, so every entry needs one.
    if (title.trimmed().isEmpty() || a.isEmpty())
        return false;
    // These web prefixes pass without a lookup; unlike IsWebAddress, an address ending in .htm is
    // accepted only when it resolves to a file.
    if (a.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
        || a.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || a.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return true;
    return !(resolve ? resolve(a) : AppPaths::resolveStoredPath(a)).isEmpty();
}

QString ResourceTreeOps::storedPath(const QString &path) const
{
    const QString p = path.trimmed();
    // Without a program folder the trimmed path is stored as given.
    if (m_programDir.isEmpty())
        return p;
    QString dir = QDir::fromNativeSeparators(m_programDir);
    if (!dir.endsWith('/'))
        dir += '/';
    const QString normal = QDir::fromNativeSeparators(p);
    // The prefix comparison ignores case and separator style: program folder "C:\App" and path
    // "c:/app/bin/x.exe" store "bin/x.exe", while a path equal to the folder itself is kept whole.
    if (normal.toUpper().startsWith(dir.toUpper()) && normal.size() > dir.size())
        return normal.mid(dir.size());
    return p;
}

OpResult ResourceTreeOps::addExternal(const NodeRef &selected, const QString &title, const QString &address)
{
    return guarded([&]() -> OpResult {
        const QString t = title.trimmed();
        if (!isExternalEntryAcceptable(t, address, m_resolve))
            return OpResult{OpStatus::Refused};
        TDModule &db = m_ctx.db;
        // Title uniqueness is checked before the transaction opens, ignoring case.
        if (titleTaken(t, 0)) {
            m_ctx.prompter.warning(QStringLiteral("已存在相同应用程序名,请检查!"));
            return OpResult{OpStatus::Refused};
        }
        Transaction tx(db);
        OpResult r{OpStatus::Done};
        // The container code and the next tree code are both read inside the transaction that
        // inserts the row.
        r.parentCode = containerCode(selected);
        r.code = NextTreeCode(db);
        r.title = t;
        const QString stored = storedPath(address);
        // The creating user becomes Owner, which IsResourceVisibleByCatalog lets see the resource
        // whatever the rights rows say.
        r.id = insertReturningId(db,
                                 QStringLiteral("INSERT INTO usys_system (AppTitle, ExeFileName, Owner, Flag, OrderID, "
                                                "parent, child) VALUES (:Apptitle, :ExeFileName, :owner, :flag, "
                                                ":HostID, :parent, :child)"),
                                 {{":Apptitle", t},
                                  {":ExeFileName", stored},
                                  {":owner", m_ctx.user.name},
                                  {":flag", QStringLiteral("2")},
                                  {":HostID", 0},
                                  {":parent", r.parentCode},
                                  {":child", r.code}});
        tx.commit();
        // The picture is worked out from a row holding only the Flag and the stored address, which
        // is all TreePictureOf needs for an external resource.
        ResourceRow row;
        row.flag = QStringLiteral("2");
        row.exeFileName = stored;
        r.picture = TreePictureOf(row, m_resolve);
        return r;
    });
}

OpResult ResourceTreeOps::editExternal(const NodeRef &node, const QString &address)
{
    return guarded([&]() -> OpResult {
        if (!node.isValid() || node.isFormChild())
            return OpResult{OpStatus::Refused};
        bool found = false;
        ResourceRow row = ResourceTree::readRow(m_ctx.db, node.id, &found);
        // Only External rows can change their address, and the row's existing title must be
        // non-blank for the address check to pass.
        if (!found || ResourceKindOfFlag(row.flag) != ResourceKind::External || !isExternalEntryAcceptable(row.title, address, m_resolve))
            return OpResult{OpStatus::Refused};
        row.exeFileName = storedPath(address);
        // A single update with no transaction; the title is not touched.
        Query::run(m_ctx.db, QStringLiteral("UPDATE usys_system SET ExeFileName = :hostfilename WHERE id = :HostIndex"),
                   {{":hostfilename", row.exeFileName}, {":HostIndex", row.id}});
        OpResult r{OpStatus::Done, row.id};
        r.title = row.title;
        r.picture = TreePictureOf(row, m_resolve);
        return r;
    });
}

OpResult ResourceTreeOps::setIconIndex(const QString &title, int index)
{
    return guarded([&]() -> OpResult {
        // Valid indexes run from 0 to kOutlookPictureCount-1, that is 0 to 31.
        if (index < 0 || index >= kOutlookPictureCount)
            return OpResult{OpStatus::Refused};
        // By title: a button and a group of the same title share their picture.
        Query::run(m_ctx.db,
                   "UPDATE usys_system SET IconIndex = :Index WHERE "
                       + m_ctx.db.dialect().ciEquals(QStringLiteral("AppTitle"), QStringLiteral(":Apptitle")),
                   {{":Index", index}, {":Apptitle", title}});
        OpResult r{OpStatus::Done};
        r.title = title;
        r.picture = index;
        return r;
    });
}

std::optional<ResourceProperties> ResourceTreeOps::properties(const NodeRef &node)
{
    // Directories have no properties; this method skips the level check of guarded and prompts on
    // its own errors.
    if (!node.isValid() || node.kind == NodeKind::Directory)
        return std::nullopt;
    try {
        // resourceId is read, so a form's child views show the form's own properties.
        const std::optional<SystemRow> row =
            SystemRow::read(m_ctx.db, node.resourceId,
                            {"id", "AppTitle", "Owner", "FirstTable", "ExeFileName", "DatabasAlias", "CreatePerson",
                             "Description", "ShareFlag", "CreateDate"});
        if (!row)
            return std::nullopt;
        ResourceProperties p;
        p.id = row->number("id");
        p.title = row->text("AppTitle");
        p.owner = row->text("Owner");
        p.firstTable = row->text("FirstTable");
        p.exeFileName = row->text("ExeFileName");
        p.databasAlias = row->text("DatabasAlias");
        p.createPerson = row->text("CreatePerson");
        p.description = row->text("Description");
        p.shareFlag = row->flag("ShareFlag");
        const QVariant created = row->value("CreateDate");
        // CreateDate may come back as a date type or as text; text is tried first as a full date
        // and time from its first 19 characters, then as a date alone from its first 10.
        QDateTime dt = created.toDateTime();
        if (!dt.isValid())
            dt = QDateTime::fromString(created.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(created.toString().left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        // A null value, or text that no format accepts, shows as 未知; otherwise only the date part
        // is kept.
        p.createDate = created.isNull() || !dt.isValid() ? QStringLiteral("未知") : dt.date().toString("yyyy-MM-dd");
        return p;
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return std::nullopt;
    }
}

} // namespace vek
