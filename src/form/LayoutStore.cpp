/*
 * Reads and writes a data form's layout text in its resource row of the system table. load takes
 * the layout from a definition file, then FormData, then FormData1, and renames its first section
 * for the row. For a definition file, load also copies its master/detail link into the row in a
 * transaction of its own. save reads the row's table and link columns inside a transaction, has
 * FormLayoutWriter build the text, and writes it into both FormData columns with one UPDATE. It
 * commits only when exactly one row changed.
 */
#include "LayoutStore.h"

#include "DefinitionFile.h"
#include "FormLayoutWriter.h"

#include "catalog/CatalogTables.h"
#include "catalog/SystemRow.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

namespace vek {

namespace {

// The DbError that both load and save throw when the resource row cannot be found.
DbError missingRow(int id)
{
    return DbError(QStringLiteral("找不到窗体的资源记录(ID %1)").arg(id));
}

// Turns an absent row into missingRow's DbError, so callers of readRow always get a row back.
SystemRow readRow(TDModule &db, int id, const QStringList &columns)
{
    const std::optional<SystemRow> row = SystemRow::read(db, id, columns);
    if (!row)
        throw missingRow(id);
    return *row;
}

// A text without a single key is no layout: blank, or damaged.
bool holdsKeys(const LayoutText &text)
{
    for (const IniDocument::Line &line : text.document().lines) {
        if (line.kind == IniDocument::LineKind::Key)
            return true;
    }
    return false;
}

// The system catalog table's name, quoted by the connection's SQL dialect, as both UPDATE
// statements need it.
QString systemTable(const SqlDialect &d)
{
    return d.quoteIdent(CatalogName(CatalogTable::System));
}

} // namespace

// Example: firstTable "Orders" and id 7 give "Orders-7".
QString LayoutStore::sectionName(const QString &firstTable, int id)
{
    return firstTable + u'-' + QString::number(id);
}

LoadedLayout LayoutStore::load(TDModule &db, int resourceId, const QString &definitionFile)
{
    const SystemRow row = readRow(db, resourceId, {QStringLiteral("FirstTable"), QStringLiteral("FormData"),
                                                   QStringLiteral("FormData1")});
    LoadedLayout out;
    // A given definition file wins even when its text holds no key. FormData1 is tried only when
    // FormData holds no key. When neither copy qualifies, out keeps an empty text and source None.
    if (!definitionFile.isEmpty()) {
        out.text = LayoutText::fromText(DefinitionFile::read(definitionFile));
        out.source = LayoutSource::DefinitionFile;
    } else if (LayoutText data = LayoutText::fromText(row.text(QStringLiteral("FormData"))); holdsKeys(data)) {
        out.text = std::move(data);
        out.source = LayoutSource::FormData;
    } else if (LayoutText copy = LayoutText::fromText(row.text(QStringLiteral("FormData1"))); holdsKeys(copy)) {
        out.text = std::move(copy);
        out.source = LayoutSource::FormData1;
    }
    // Done for every source, None included: an empty text gets the header as its only line, so the
    // layout section is always named for this row.
    out.text.setLayoutSection(sectionName(row.text(QStringLiteral("FirstTable")), resourceId));

    // Only a definition file's link is written back. Both keys must be non-empty, or the row keeps
    // the link it has.
    if (out.source == LayoutSource::DefinitionFile) {
        const QString masterDetail = out.text.text(QStringLiteral("MasterDetail"));
        const QString secondTable = out.text.text(QStringLiteral("SecondTable"));
        if (!masterDetail.isEmpty() && !secondTable.isEmpty()) {
            const SqlDialect &d = db.dialect();
            Transaction tx(db);
            Query::run(db,
                       "UPDATE " + systemTable(d) + " SET " + d.quoteIdent(QStringLiteral("EqualField"))
                           + " = :HostEqualField, " + d.quoteIdent(QStringLiteral("SecondTable")) + " = :HostSecondTable WHERE "
                           + d.quoteIdent(QStringLiteral("id")) + " = :HostId",
                       {{":HostEqualField", masterDetail}, {":HostSecondTable", secondTable}, {":HostId", resourceId}});
            tx.commit();
        }
    }
    return out;
}

QString LayoutStore::save(TDModule &db, int resourceId, const FormModel &model)
{
    const SqlDialect &d = db.dialect();
    // The read and the write share this transaction, and commit is reached only when every step
    // before it succeeds.
    Transaction tx(db);
    const SystemRow row = readRow(db, resourceId, {QStringLiteral("FirstTable"), QStringLiteral("EqualField"),
                                                   QStringLiteral("SecondTable"), QStringLiteral("FirstFieldlist")});
    LayoutRowInfo info;
    info.firstTable = row.text(QStringLiteral("FirstTable"));
    info.id = resourceId;
    info.equalField = row.text(QStringLiteral("EqualField"));
    info.secondTable = row.text(QStringLiteral("SecondTable"));
    info.firstFieldList = row.text(QStringLiteral("FirstFieldlist"));
    // The text is built from the model together with the row's table, link and field-list columns.
    const QString text = FormLayoutWriter::write(model, info);
    Query q(db,
            "UPDATE " + systemTable(d) + " SET " + d.quoteIdent(QStringLiteral("FormData")) + " = :HostFormData, "
                + d.quoteIdent(QStringLiteral("FormData1")) + " = :HostFormData1 WHERE " + d.quoteIdent(QStringLiteral("id"))
                + " = :HostId",
            {{":HostFormData", text}, {":HostFormData1", text}, {":HostId", resourceId}});
    // No affected row means the id matches no row at write time. Throwing here skips the commit,
    // so neither copy changes.
    if (q.numRowsAffected() != 1)
        throw missingRow(resourceId);
    tx.commit();
    return text;
}

} // namespace vek
