/*
 * Reads one resource row from usys_system into a CurrentResource. Its stored filter is rewritten
 * into text with bound values, and its grouping fields are turned into settings that are also
 * written to the INI file under the resource's title. The other functions here work on the
 * resources' tables. One lists the resources of a title by kind, one drops the tjtmp statistics
 * tables and one lists the tables that are not catalog tables.
 */
#include "CurrentResource.h"

#include "catalog/CatalogTables.h"
#include "platform/AppContext.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/PasswordCodec.h"
#include "platform/Query.h"
#include "platform/SqlLexer.h"
#include "platform/TDModule.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vek {

namespace {

// Encodes the stored text to GB18030 bytes, passes them through shiftPasswordDown and decodes the
// result with the same codec.
QString fromStoredPassword(const QString &stored)
{
    QStringEncoder toBytes("GB18030");
    QStringDecoder toText("GB18030");
    QByteArray bytes = toBytes(stored);
    return toText(shiftPasswordDown(bytes));
}

} // namespace

// Walks the filter as SqlLexer tokens. Each bare UserName word that does not follow a '.' becomes
// :HostCurrentUser, bound to the user name. Each "&Now" becomes a numbered :HostNow bind set to
// today. For example, "Owner = UserName and D < &Now" becomes "Owner = :HostCurrentUser and D <
// :HostNow0".
PreparedFilter PrepareFilter(const QString &stored, const QString &userName, const QDate &today)
{
    PreparedFilter f;
    QString text;
    text.reserve(stored.size());
    int nows = 0;
    // Read as the filter reader reads it: "UserName" inside '...', "..." or [...] is text
    // or a column, not the current user. Every bare one is the user, as a bound value.
    SqlLexer lex(stored, SqlLexer::FilterText);
    bool afterDot = false;
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        const QStringView raw = lex.raw(t);
        const bool word = t.kind == SqlToken::Word;
        if (word && !afterDot && raw.compare(u"UserName", Qt::CaseInsensitive) == 0) {
            text += QStringLiteral(":HostCurrentUser");
            f.binds.insert(QStringLiteral(":HostCurrentUser"), userName);
        } else if (t.kind == SqlToken::Symbol && raw == u"&" && lex.text().mid(t.end()).startsWith(u"now", Qt::CaseInsensitive)
                   && (t.end() + 3 == lex.text().size() || !SqlLexer::isNameChar(lex.text()[t.end() + 3]))) {
            // "&Now": today's date.
            const QString name = QStringLiteral(":HostNow%1").arg(nows++);
            text += name;
            f.binds.insert(name, today);
            lex.setPosition(t.end() + 3);
        } else {
            text += raw;
        }
        // t.UserName names a column of t.
        if (t.kind != SqlToken::Space)
            afterDot = t.kind == SqlToken::Symbol && raw == u".";
    }
    f.text = text.trimmed();
    return f;
}

GroupingSettings PrepareGrouping(IniFile &ini, const QString &title, const QString &groupText, bool groupCoding,
                                 bool groupRecn)
{
    GroupingSettings g;
    g.coded = groupCoding;
    g.showCounts = groupRecn;
    const QString trimmed = groupText.trimmed();
    // With empty grouping text or no title, only the two flags are returned and nothing is written
    // to the INI file.
    if (trimmed.isEmpty() || title.isEmpty())
        return g;
    // Lines are split on any run of CR and LF characters, so blank lines give no fields.
    for (const QString &line : trimmed.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        g.fields << line.trimmed();
    const char *keys[] = {"ClassField", "ClassField1", "ClassField2"};
    // At most the first three fields are saved, as ClassField, ClassField1 and ClassField2 in the
    // section named by the title.
    for (int i = 0; i < 3 && i < g.fields.size(); ++i)
        ini.setValue(title, QString::fromLatin1(keys[i]), g.fields[i]);
    ini.setBool(title, "ClassDisplay", true);
    // A coded field is set only when coding is on and there are one or two fields; it is the first
    // of them.
    if (groupCoding && (g.fields.size() == 1 || g.fields.size() == 2))
        g.codedField = g.fields.first();
    return g;
}

CurrentResource LoadCurrentResource(AppContext &ctx, int id)
{
    CurrentResource r;
    Query q(ctx.db, QStringLiteral("SELECT * FROM usys_system WHERE id = :HostIndex"), {{":HostIndex", id}});
    // For an unknown id, a default-constructed CurrentResource is returned.
    if (!q.next())
        return r;
    const QSqlRecord rec = q.record();
    auto text = [&](const char *name) { return rec.value(QString::fromLatin1(name)).toString(); };
    auto flag = [&](const char *name) { return rec.value(QString::fromLatin1(name)).toBool(); };
    r.id = id;
    r.title = text("AppTitle");
    r.flag = text("Flag").trimmed();
    r.mainTable = text("FirstTable").trimmed();
    r.fieldList = text("FirstFieldlist").trimmed();
    r.afterSaveSql = text("DDLSQL").trimmed();
    r.afterSaveHint = text("DDLHint").trimmed();
    r.queryFields = text("QueryField").trimmed();
    r.recordHint = text("RecordHints").trimmed();
    if (r.recordHint.isEmpty())
        r.recordHint = QStringLiteral("记录数");
    r.groupHint = text("GroupHints").trimmed();
    r.filter = PrepareFilter(text("sFilter"), ctx.user.name, ctx.clock.today());
    r.grouping = PrepareGrouping(ctx.ini, r.title, text("GroupText"), flag("GroupCoding"), flag("GroupRecn"));
    // A zero or missing PageCount becomes 1.
    r.pageCount = qMax(1, rec.value("PageCount").toInt());
    r.formStyle = rec.value("FormStyle").toInt();
    r.pageField = text("PageField");
    r.pageCaption = text("PageCaption");
    r.shortCut = flag("ShortCut");
    r.externalTable = flag("ExtTable");
    // For example, id 7 gives "Dyna7.dat".
    r.layoutCacheName = QStringLiteral("Dyna%1.dat").arg(id);
    if (ctx.db.engine() != Engine::Postgres) { // a file library's outside tables carry their own login
        r.outsideUser = text("UserName");
        r.outsidePassword = fromStoredPassword(text("Passwd"));
        // The alias is read only for an external table; the user and password are read for any
        // resource on this path.
        r.outsideAlias = r.externalTable ? text("DatabasAlias") : QString();
    }
    r.exeFileName = text("ExeFileName").trimmed();
    return r;
}

// Resources are grouped by kind in the order grid, data form, external, each group in id order.
// Rows of any other kind are left out.
QList<TitledResource> ResourcesByTitle(TDModule &db, const QString &title)
{
    Query q(db, QStringLiteral("SELECT id, Flag FROM usys_system WHERE AppTitle = :HostTitle ORDER BY id"),
            {{":HostTitle", title}});
    QList<TitledResource> byKind[3];
    while (q.next()) {
        const ResourceKind kind = ResourceKindOfFlag(q.value(1).toString().trimmed());
        const int rank = kind == ResourceKind::Grid ? 0 : kind == ResourceKind::DataForm ? 1 : kind == ResourceKind::External ? 2 : -1;
        if (rank >= 0)
            byKind[rank].append({q.value(0).toInt(), kind});
    }
    return byKind[0] + byKind[1] + byKind[2];
}

void DropStatisticsTables(TDModule &db)
{
    // Checks eleven names, tjtmp0 through tjtmp10, and drops only the ones that exist, with the
    // name quoted for the database's dialect.
    for (int i = 0; i <= 10; ++i) {
        const QString name = QStringLiteral("tjtmp%1").arg(i);
        if (db.tableExists(name))
            Query::run(db, "DROP TABLE " + db.dialect().quoteIdent(name));
    }
}

// Every table name the database reports is kept unless IsCatalogTable() claims it.
QStringList DataTableNames(TDModule &db)
{
    QStringList out;
    for (const QString &t : db.tableNames()) {
        if (!IsCatalogTable(t))
            out << t;
    }
    return out;
}

} // namespace vek
