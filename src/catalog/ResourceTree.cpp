/*
 * Reads every usys_system row and turns it, in one recursive walk from parent code "0", into the
 * three views of ResourceTreeModel: tree nodes, outlook groups with their buttons, and the
 * resource menu. Rows are grouped by parent code and ordered by DisplayOrderBefore. A directory
 * becomes a tree node, a submenu and a new outlook group, while a resource becomes a node, a menu
 * entry and a button in the last group appended so far. Visibility, data form extras, file lookup
 * and reminders come from ResourceTreeSources when set, else from the catalog functions here.
 * After the walk, build adds the system group and assigns the menu accelerators.
 */
#include "ResourceTree.h"
#include "ResourceKind.h"

#include "Catalog.h"
#include "SystemRow.h"
#include "platform/AppContext.h"
#include "platform/AppPaths.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace vek {

namespace {

// readRows and readRow both read exactly these columns, and rowFrom takes each of them by the same
// name.
const QStringList kRowColumns = {"id",    "parent",      "child", "AppTitle",  "FirstTable", "Flag",
                                 "ExeFileName", "Owner", "ShareFlag", "IconIndex", "dispID"};

// Codes, FirstTable, Flag and ExeFileName are trimmed, so isDirectory and the Flag checks see no
// padding; AppTitle and Owner are kept as stored, and IconIndex and dispID stay QVariant so that a
// null can be told apart from 0.
ResourceRow rowFrom(const SystemRow &s)
{
    ResourceRow r;
    r.id = s.number("id");
    r.parent = s.trimmed("parent");
    r.child = s.trimmed("child");
    r.title = s.text("AppTitle");
    r.firstTable = s.trimmed("FirstTable");
    r.flag = s.trimmed("Flag");
    r.exeFileName = s.trimmed("ExeFileName");
    r.owner = s.text("Owner");
    r.shareFlag = s.flag("ShareFlag");
    r.iconIndex = s.value("IconIndex");
    r.dispId = s.value("dispID");
    return r;
}

// Maps an IconIndex to an outlook picture: null gives 0, a number inside 0..kOutlookPictureCount-1
// is kept, and anything else, such as 40 or non-numeric text, falls back to 1.
int outlookPicture(const QVariant &iconIndex)
{
    if (iconIndex.isNull())
        return 0;
    bool ok = false;
    const int n = iconIndex.toInt(&ok);
    return ok && n >= 0 && n < kOutlookPictureCount ? n : 1;
}

struct SystemItem {
    const char *caption;
    int picture;
};

// Buttons of the system group in display order, each with its own outlook picture; build drops the
// reminder item when no reminders are available.
const SystemItem kSystemItems[] = {
    {"事件提醒", 18}, {"用户管理", 30}, {"更改口令", 31}, {"在线用户", 22}, {"操作日志", 17}, {"信息发布", 8},
    {"历史消息", 9},  {"背景音乐", 25}, {"设置音乐", 14}, {"重新登录", 19}, {"锁定应用", 29}, {"退出应用", 27},
};

// Holds the rows and the lookups of one build; run is meant to be called once, because m_walked
// and the model it fills are never reset.
class Walker {
public:
    Walker(AppContext &ctx, const ResourceTreeSources &src, ResourceTreeModel &model)
        : m_ctx(ctx), m_src(src), m_model(model)
    {
    }

    void run(const QList<ResourceRow> &rows)
    {
        // The rows are copied into a member and iterated without detaching, so the pointers stored
        // in m_byParent stay valid for the whole walk.
        m_rows = rows;
        for (const ResourceRow &r : std::as_const(m_rows)) {
            m_byParent[r.parent].append(&r);
            const QString key = r.title.toLower();
            auto it = m_iconByTitle.find(key);
            // Among rows whose titles match case-insensitively, only the one with the lowest id
            // supplies the icon: rows 7 and 3 both titled "Sales" keep row 3's IconIndex.
            if (it == m_iconByTitle.end() || it->first > r.id)
                m_iconByTitle.insert(key, {r.id, r.iconIndex});
        }
        for (auto &list : m_byParent)
            std::sort(list.begin(), list.end(), [](const ResourceRow *a, const ResourceRow *b) {
                return DisplayOrderBefore(*a, *b);
            });
        // Roots are the rows whose parent code is "0"; rows under codes not reachable from there
        // never appear in any view.
        walk(QStringLiteral("0"), m_model.roots, m_model.menu);
    }

private:
    // The icon of the first row carrying this title; a title without a row reads as 1.
    int iconOfTitle(const QString &title) const
    {
        auto it = m_iconByTitle.find(title.toLower());
        return it == m_iconByTitle.end() ? 1 : outlookPicture(it->second);
    }

    bool iconChosen(const QString &title) const
    {
        // True only when the first row of this title has a non-null IconIndex; otherwise the
        // button falls back to its kind's icon.
        auto it = m_iconByTitle.find(title.toLower());
        return it != m_iconByTitle.end() && !it->second.isNull();
    }

    bool visible(const ResourceRow &r) const
    {
        // An empty source member falls back to the catalog rule, which may query the database once
        // per row.
        return m_src.visible ? m_src.visible(r) : IsResourceVisibleByCatalog(m_ctx, r);
    }

    DataFormExtras extras(const QString &title) const
    {
        return m_src.extras ? m_src.extras(title) : DataFormExtrasByCatalog(m_ctx.db, title);
    }

    OutlookGroup &currentGroup()
    {
        // Resources met before any directory go into a fallback group that is created on demand
        // and opened; later resources go into whichever group was appended last.
        if (m_model.groups.isEmpty()) {
            OutlookGroup g;
            g.title = QStringLiteral("分组目录");
            g.open = true;
            m_model.groups.append(g);
        }
        return m_model.groups.last();
    }

    void walk(const QString &code, QList<TreeNode> &tree, QList<MenuEntry> &menu)
    {
        // Each code is walked once: duplicate codes or a parent loop cannot recurse forever.
        if (m_walked.contains(code))
            return;
        m_walked.insert(code);
        for (const ResourceRow *r : m_byParent.value(code)) {
            if (r->isDirectory())
                addDirectory(*r, tree, menu);
            else
                addResource(*r, tree, menu);
        }
    }

    void addDirectory(const ResourceRow &r, QList<TreeNode> &tree, QList<MenuEntry> &menu)
    {
        TreeNode node = nodeOf(r, NodeKind::Directory, Picture::Directory);
        OutlookGroup g;
        g.id = r.id;
        g.title = r.title;
        g.picture = iconOfTitle(r.title);
        // Only the first group added to the model starts open.
        g.open = m_model.groups.isEmpty();
        m_model.groups.append(g);
        // Directories carry id 0 in the menu, so MenuEntry::opens is false for them.
        MenuEntry entry{QStringLiteral("Menu") + r.child, r.title, {}, Picture::Directory, 0, {}};
        // The group is appended before the recursion, so the groups of nested directories follow
        // their parent's group in the list.
        walk(r.child, node.children, entry.children);
        tree.append(node);
        menu.append(entry);
    }

    void addResource(const ResourceRow &r, QList<TreeNode> &tree, QList<MenuEntry> &menu)
    {
        if (!visible(r)) {
            // Rows may hang under a hidden resource; they stay where the resource would be.
            walk(r.child, tree, menu);
            return;
        }
        // Form and grid rows without FirstTable get the directory picture, so they are neither
        // listed in shownTitles nor given file icons.
        int picture = TreePictureOf(r, m_src.resolveFile);
        // Each external file that exists gets the next picture number: the first gets
        // FirstFilePicture (10) with filePictures[0], the second gets 11 with filePictures[1], and
        // so on.
        if (picture == Picture::FirstFilePicture) {
            picture = Picture::FirstFilePicture + int(m_model.filePictures.size());
            m_model.filePictures.append(resolve(r.exeFileName));
        }
        TreeNode node = nodeOf(r, KindOf(r), picture);
        MenuEntry entry{QStringLiteral("Menu") + r.child, r.title, {}, picture, r.id, {}};

        OutlookButton b;
        b.id = r.id;
        b.title = r.title;
        b.picture = iconOfTitle(r.title);
        b.iconChosen = iconChosen(r.title);
        b.treePicture = picture;
        b.kind = ResourceKindOfFlag(r.flag);
        // External buttons are tagged -1, every other kind 0.
        b.tag = b.kind == ResourceKind::External ? -1 : 0;
        currentGroup().buttons.append(b);

        if (picture != Picture::Directory)
            m_model.shownTitles.append(r.title);

        // Form children are added to the node before the walk, so the grid, code table, list and
        // statistics nodes come before any rows hanging under the form.
        if (ResourceKindOfFlag(r.flag) == ResourceKind::DataForm)
            addFormChildren(r, node, entry);
        walk(r.child, node.children, entry.children);
        tree.append(node);
        menu.append(entry);
    }

    void addFormChildren(const ResourceRow &r, TreeNode &node, MenuEntry &entry)
    {
        const DataFormExtras x = extras(r.title);
        struct Child {
            NodeKind kind;
            QString title;
            int picture;
        };
        // The grid view is always present, and each extra flag adds one more view, so a form with
        // lookup fields only gets two children.
        QList<Child> children{{NodeKind::FormGrid, r.title, Picture::Grid}};
        if (x.lookupFields)
            children.append({NodeKind::FormCodeTable, r.title + QStringLiteral("代码表"), Picture::CodeTable});
        if (x.choiceLists)
            children.append({NodeKind::FormList, r.title + QStringLiteral("列表"), Picture::List});
        if (x.statisticsFields)
            children.append({NodeKind::FormStatistics, r.title + QStringLiteral("统计"), Picture::Statistics});

        for (const Child &c : children) {
            TreeNode n;
            // Id 0 with the form's id as resourceId makes NodeRef::isFormChild true, and the tree
            // operations use that to refuse renaming, removing or moving these nodes.
            n.ref = NodeRef{0, r.id, c.title, c.picture, c.kind};
            node.children.append(n);
        }
        // The menu item becomes a submenu: the grid, the form itself, then the extras.
        entry.picture = Picture::Directory;
        entry.children.append(MenuEntry{{}, r.title, {}, Picture::Grid, r.id, {}});
        entry.children.append(MenuEntry{{}, r.title, {}, Picture::DataForm, r.id, {}});
        // Index 0 is the grid, already appended above, so the loop starts at 1 to add only the
        // extras.
        for (qsizetype i = 1; i < children.size(); ++i)
            entry.children.append(MenuEntry{{}, children[i].title, {}, children[i].picture, r.id, {}});
    }

    TreeNode nodeOf(const ResourceRow &r, NodeKind kind, int picture) const
    {
        TreeNode n;
        n.ref = NodeRef{r.id, r.id, r.title, picture, kind};
        n.parent = r.parent;
        n.child = r.child;
        n.exeFileName = r.exeFileName;
        return n;
    }

    QString resolve(const QString &stored) const
    {
        // Uses the same fallback as TreePictureOf, so the picture and the stored file name come
        // from one rule.
        return m_src.resolveFile ? m_src.resolveFile(stored) : AppPaths::resolveStoredPath(stored);
    }

    AppContext &m_ctx;
    const ResourceTreeSources &m_src;
    ResourceTreeModel &m_model;
    QList<ResourceRow> m_rows;
    // Parent code to its child rows, as pointers into m_rows.
    QHash<QString, QList<const ResourceRow *>> m_byParent;
    // Lowercased title to the lowest id seen so far and that row's IconIndex.
    QHash<QString, std::pair<int, QVariant>> m_iconByTitle;
    // Codes already walked.
    QSet<QString> m_walked;
};

} // namespace

bool IsResourceVisibleByCatalog(AppContext &ctx, const ResourceRow &row)
{
    if (row.isDirectory())
        return true;
    const QString owner = row.owner.trimmed();
    // An empty Owner never matches, even when the user name is empty too.
    if (!owner.isEmpty() && owner.compare(ctx.user.name.trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    // Level 0 sees everything, before any rights lookup.
    if (ctx.user.level == 0)
        return true;
    TDModule &db = ctx.db;
    bool hasRightsRow = false;
    bool allowed = false;
    try {
        Query q(db,
                "SELECT browseRight, updateRight FROM usys_displist WHERE Appid = :HostId AND "
                    + db.dialect().ciEquals(QStringLiteral("trim(UserID)"), QStringLiteral(":HostUser")),
                {{":HostId", row.id}, {":HostUser", ctx.user.name.trimmed()}});
        while (q.next()) {
            hasRightsRow = true;
            // Rights rows for this resource and user are OR-ed: one row with either right is
            // enough.
            allowed = allowed || q.value(0).toBool() || q.value(1).toBool();
        }
    } catch (const DbError &) {
        // Only a table the schema says is absent is made again; then there is no row.
        if (db.tableExists(QStringLiteral("usys_displist")))
            throw;
        CreateCatalogTable(db, CatalogTable::DispList);
    }
    // Once any rights row exists, ShareFlag no longer matters: rights rows that grant nothing hide
    // even a shared resource.
    return hasRightsRow ? allowed : row.shareFlag;
}

DataFormExtras DataFormExtrasByCatalog(TDModule &db, const QString &title)
{
    DataFormExtras x;
    // Without the field dictionary every extra stays false and no query runs.
    if (!db.tableExists(QStringLiteral("usys_dict")))
        return x;
    const SqlDialect &d = db.dialect();
    Query q(db,
            "SELECT FromTable, " + d.quoteIdent(QStringLiteral("Range")) + ", CountFlag FROM usys_dict WHERE "
                + d.ciEquals(QStringLiteral("TableName"), QStringLiteral(":HostTitle")),
            {{":HostTitle", title}});
    // Flags are OR-ed over all matching rows: one field with a non-blank FromTable sets
    // lookupFields, one with a non-blank Range sets choiceLists, one with a true CountFlag sets
    // statisticsFields.
    while (q.next()) {
        x.lookupFields = x.lookupFields || !q.value(0).toString().trimmed().isEmpty();
        x.choiceLists = x.choiceLists || !q.value(1).toString().trimmed().isEmpty();
        x.statisticsFields = x.statisticsFields || q.value(2).toBool();
    }
    return x;
}

bool IsWebAddress(const QString &address)
{
    const QString a = address.trimmed();
    if (a.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || a.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || a.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return true;
    const QString upper = a.toUpper();
    return upper.endsWith(QLatin1String(".HTM")) || upper.endsWith(QLatin1String(".HTML"))
        || upper.endsWith(QLatin1String(".MHT"));
}

NodeKind KindOf(const ResourceRow &row)
{
    // Directory is decided before Flag; a row with a FirstTable but an empty or unknown Flag
    // becomes Untyped.
    if (row.isDirectory())
        return NodeKind::Directory;
    switch (ResourceKindOfFlag(row.flag)) {
    case ResourceKind::DataForm:
        return NodeKind::DataForm;
    case ResourceKind::Grid:
        return NodeKind::Grid;
    case ResourceKind::External:
        return NodeKind::External;
    case ResourceKind::Module:
        return NodeKind::Module;
    case ResourceKind::None:
        break;
    }
    return NodeKind::Untyped;
}

int TreePictureOf(const ResourceRow &row, const std::function<QString(const QString &)> &resolveFile)
{
    switch (KindOf(row)) {
    case NodeKind::DataForm:
        // A form or grid without FirstTable is drawn as a directory.
        return row.firstTable.isEmpty() ? Picture::Directory : Picture::DataForm;
    case NodeKind::Grid:
        return row.firstTable.isEmpty() ? Picture::Directory : Picture::Grid;
    case NodeKind::Module:
        return Picture::Module;
    case NodeKind::External: {
        if (IsWebAddress(row.exeFileName))
            return Picture::Web;
        // An empty address is never looked up and so reads as a missing file.
        const QString found = row.exeFileName.isEmpty() ? QString()
            : resolveFile                                ? resolveFile(row.exeFileName)
                                                         : AppPaths::resolveStoredPath(row.exeFileName);
        // Every existing file gets the same FirstFilePicture here; the walk then renumbers it per
        // file.
        return found.isEmpty() ? Picture::FileMissing : Picture::FirstFilePicture;
    }
    default:
        // Directories and Untyped rows get the directory picture.
        return Picture::Directory;
    }
}

QString MenuAccelerator(int index, int count)
{
    // Indexes 0 and 1 are the two leading menu items and get no accelerator; from 26 on digits are
    // used, so index 26 gives "1" and 27 gives "2".
    if (index < 2)
        return {};
    if (index >= 26)
        return QString::number(index - 25);
    // Letters start at character code 89 minus count, never below 65, and advance by one per index
    // past 2, skipping E and H: with count 5, index 2 gives code 84 and index 3 gives 85.
    int c = std::max(89 - count, 65);
    auto skip = [&c] {
        while (c == 'E' || c == 'H')
            ++c;
    };
    skip();
    for (int k = 2; k < index; ++k) {
        ++c;
        skip();
    }
    return QString(QChar(c));
}

bool DisplayOrderBefore(const ResourceRow &a, const ResourceRow &b)
{
    // Rows without a dispID come first, as the original engines sort NULL; equal
    // positions keep the order of creation.
    const bool an = a.dispId.isNull(), bn = b.dispId.isNull();
    // A row with a null dispID sorts before any numbered row.
    if (an != bn)
        return an;
    // dispID values compare as integers, so 10 comes after 9.
    if (!an && a.dispId.toInt() != b.dispId.toInt())
        return a.dispId.toInt() < b.dispId.toInt();
    return a.id < b.id;
}

int OutlookPresetOfStyle(int style)
{
    return style == 1 ? 9 : style == 2 ? 10 : 2;
}

QList<ResourceRow> ResourceTree::readRows(TDModule &db)
{
    QList<ResourceRow> rows;
    for (const SystemRow &s : SystemRow::readAll(db, kRowColumns))
        rows.append(rowFrom(s));
    return rows;
}

ResourceRow ResourceTree::readRow(TDModule &db, int id, bool *found)
{
    const std::optional<SystemRow> s = SystemRow::read(db, id, kRowColumns);
    // found reports whether the id exists; a missing id returns a default row with id 0.
    if (found)
        *found = s.has_value();
    return s ? rowFrom(*s) : ResourceRow{};
}

ResourceTreeModel ResourceTree::build(AppContext &ctx, const ResourceTreeSources &sources)
{
    ResourceTreeModel model;
    // Any stored style other than 1 or 2 is treated as 0.
    int style = ctx.ini.intValue(QStringLiteral("Outlook"), QStringLiteral("style"), 0);
    if (style != 1 && style != 2)
        style = 0;
    model.style = style;
    model.outlookPreset = OutlookPresetOfStyle(style);

    // The walker fills the model in place and is a temporary, so its lookups end with this
    // statement.
    Walker(ctx, sources, model).run(readRows(ctx.db));

    OutlookGroup sys;
    sys.title = QStringLiteral("系统管理");
    sys.picture = 1;
    sys.system = true;
    // An empty hasReminders means no reminders, so the reminder item is skipped.
    const bool reminders = sources.hasReminders && sources.hasReminders();
    for (const SystemItem &item : kSystemItems) {
        const QString caption = QString::fromUtf8(item.caption);
        if (caption == QStringLiteral("事件提醒") && !reminders)
            continue;
        // The system's functions keep their own pictures.
        sys.buttons.append(OutlookButton{.title = caption, .picture = item.picture, .iconChosen = true});
    }
    // The system group is appended after the walk, so it always follows every resource group.
    model.groups.append(sys);

    // count includes the two leading items: with three top-level entries count is 5, and the
    // entries take indexes 2, 3 and 4.
    const int count = int(model.menu.size()) + 2;
    for (int i = 0; i < model.menu.size(); ++i)
        model.menu[i].accelerator = MenuAccelerator(i + 2, count);
    return model;
}

} // namespace vek
