#pragma once

#include "DetailLink.h"

#include <QList>

namespace vek {

class TDModule;

// The rows of usys_mastdetail of one resource: read in page order for the detail
// pages, and kept by the link editor under its limits.
class DetailLinkStore {
public:
    static constexpr int kMaxLinks = 10;

    explicit DetailLinkStore(TDModule &db) : m_db(db) {}

    // Every row of the resource ordered by DetailId (rows without a table included).
    // Creates the table only when it is missing. Throws DbError.
    QList<DetailLink> links(int resourceId);
    // The rows that make pages: those with a table, in order.
    static QList<DetailLink> pages(const QList<DetailLink> &links);

    // The DetailId a new row gets: one past the highest, so a deletion never leaves two
    // rows with the same place.
    int nextDetailId(int resourceId);
    // Stores a new row (its DetailId is chosen here) and returns it. Throws
    // RecordRefused with the editor's message when the resource has its ten rows or a
    // required box is empty, DbError when the write fails.
    DetailLink add(DetailLink link);
    // Stores the row of link.resourceId with detailId (the one being edited).
    void update(int detailId, const DetailLink &link);
    void remove(int resourceId, int detailId);

    // The message for a row that may not be saved, or empty.
    static QString check(const DetailLink &link);
    static QString limitText() { return QStringLiteral("子表个数定义只能是10个"); }
    static QString statusText(const QString &title, int count);

private:
    void ensureTable();
    TDModule &m_db;
};

} // namespace vek
