/*
 * Reads and writes the usys_mastdetail rows of one resource, creating the table on first use.
 * readRow depends on the column order of kColumns, and bindRow on the :Host parameter names shared
 * by the insert and the update. add checks the required boxes, then counts, numbers and inserts
 * the row inside one transaction. update and remove find a row by resource ID and DetailId.
 */
#include "DetailLinkStore.h"

#include "catalog/Catalog.h"
#include "platform/Query.h"
#include "platform/TDModule.h"
#include "platform/VekError.h"

namespace vek {

namespace {

const char *kColumns = "ID, DetailId, SecondTable, DetailTitle, MField1, DField1, MField2, DField2, sFilter";

// Columns are read by position, so this must follow kColumns' order. Only the table name is
// trimmed; link fields come back as stored, including the single space that storedField writes for
// an empty box.
DetailLink readRow(const Query &q)
{
    DetailLink l;
    l.resourceId = q.value(0).toInt();
    l.detailId = q.value(1).toInt();
    l.table = q.value(2).toString().trimmed();
    l.title = q.value(3).toString();
    l.masterField1 = q.value(4).toString();
    l.detailField1 = q.value(5).toString();
    l.masterField2 = q.value(6).toString();
    l.detailField2 = q.value(7).toString();
    l.filter = q.value(8).toString();
    return l;
}

void bindRow(Query &q, const DetailLink &l)
{
    // Binds every column except ID and DetailId, which each caller binds itself because insert and
    // update take them from different places.
    q.bind(":HostTable", l.table.trimmed())
        .bind(":HostTitle", l.title.trimmed())
        .bind(":HostM1", DetailLink::storedField(l.masterField1))
        .bind(":HostD1", DetailLink::storedField(l.detailField1))
        .bind(":HostM2", DetailLink::storedField(l.masterField2))
        .bind(":HostD2", DetailLink::storedField(l.detailField2))
        .bind(":HostFilter", l.filter.trimmed());
}

} // namespace

void DetailLinkStore::ensureTable()
{
    CreateCatalogTable(m_db, CatalogTable::MastDetail); // nothing when it is there
}

QList<DetailLink> DetailLinkStore::links(int resourceId)
{
    ensureTable();
    QList<DetailLink> out;
    // ORDER BY DetailId gives the page order the detail pages follow.
    Query q(m_db, QStringLiteral("SELECT %1 FROM usys_mastdetail WHERE ID = :HostId ORDER BY DetailId").arg(kColumns),
            {{":HostId", resourceId}});
    while (q.next())
        out << readRow(q);
    return out;
}

QList<DetailLink> DetailLinkStore::pages(const QList<DetailLink> &links)
{
    QList<DetailLink> out;
    for (const DetailLink &l : links) {
        if (!l.table.trimmed().isEmpty())
            out << l;
    }
    return out;
}

int DetailLinkStore::nextDetailId(int resourceId)
{
    ensureTable();
    // COALESCE gives a resource with no rows DetailId 1. After rows 1, 2 and 3, with 2 deleted,
    // the next one is 4.
    return Query::scalar(m_db, "SELECT COALESCE(MAX(DetailId), 0) FROM usys_mastdetail WHERE ID = :HostId",
                         {{":HostId", resourceId}})
               .toInt()
           + 1;
}

QString DetailLinkStore::check(const DetailLink &link)
{
    if (link.table.trimmed().isEmpty())
        return QStringLiteral("输入子表名称！");
    if (link.title.trimmed().isEmpty())
        return QStringLiteral("输入子表标题！");
    return {};
}

DetailLink DetailLinkStore::add(DetailLink link)
{
    const QString problem = check(link);
    if (!problem.isEmpty())
        throw RecordRefused(problem);
    ensureTable();
    // The count, the numbering and the insert share one transaction; a throw before commit leaves
    // it uncommitted.
    Transaction tx(m_db);
    const int count = Query::scalar(m_db, "SELECT COUNT(*) FROM usys_mastdetail WHERE ID = :HostId",
                                    {{":HostId", link.resourceId}})
                          .toInt();
    // With ten rows already stored the count reaches kMaxLinks, so the eleventh is refused.
    if (count >= kMaxLinks)
        throw RecordRefused(limitText());
    link.detailId = nextDetailId(link.resourceId);
    Query q(m_db);
    q.prepare("INSERT INTO usys_mastdetail (ID, DetailId, SecondTable, DetailTitle, MField1, DField1, MField2, "
              "DField2, sFilter) VALUES (:HostId, :HostDetail, :HostTable, :HostTitle, :HostM1, :HostD1, :HostM2, "
              ":HostD2, :HostFilter)");
    q.bind(":HostId", link.resourceId).bind(":HostDetail", link.detailId);
    bindRow(q, link);
    q.exec();
    tx.commit();
    return link;
}

// Runs without the count limit and without creating the table. It rewrites the one row keyed by
// resource and detailId, so the row keeps its place in the order.
void DetailLinkStore::update(int detailId, const DetailLink &link)
{
    const QString problem = check(link);
    if (!problem.isEmpty())
        throw RecordRefused(problem);
    Query q(m_db);
    q.prepare("UPDATE usys_mastdetail SET SecondTable = :HostTable, DetailTitle = :HostTitle, MField1 = :HostM1, "
              "DField1 = :HostD1, MField2 = :HostM2, DField2 = :HostD2, sFilter = :HostFilter "
              "WHERE ID = :HostId AND DetailId = :HostDetail");
    q.bind(":HostId", link.resourceId).bind(":HostDetail", detailId);
    bindRow(q, link);
    q.exec();
}

void DetailLinkStore::remove(int resourceId, int detailId)
{
    Query::run(m_db, "DELETE FROM usys_mastdetail WHERE ID = :HostId AND DetailId = :HostDetail",
               {{":HostId", resourceId}, {":HostDetail", detailId}});
}

QString DetailLinkStore::statusText(const QString &title, int count)
{
    // statusText("A", 3), for example, gives "[A]子表个数：3".
    return QStringLiteral("[%1]子表个数：%2").arg(title).arg(count);
}

} // namespace vek
