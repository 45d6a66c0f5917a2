/*
 * Turns a wizard's result into new rows of the usys_system catalog table. create lets only a
 * level-0 user with an open connection proceed. It has WizardChoices validate the result, using
 * exists as its duplicate test, then inserts the main row and, for a data form with a companion
 * grid, a grid row, both before the single commit of one Transaction. storedTableName shapes the
 * name kept in FirstTable, and insertRow writes one row and returns its new id. A DbError anywhere
 * is shown through the prompter and yields Failed with no rows.
 */
#include "ResourceCreation.h"

#include "IncrementCode.h"
#include "platform/AppContext.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QDir>
#include <QFileInfo>

namespace vek {

// The program folder is read once here; storedTableName uses it to store tables under that folder
// by a relative name.
ResourceCreation::ResourceCreation(AppContext &ctx, LogWriter log)
    : m_ctx(ctx), m_log(std::move(log)), m_programDir(AppPaths::programDir())
{
}

// A title clashes only with an entry of the same kind, because the count filters on both title and
// flag.
bool ResourceCreation::exists(const QString &title, ResourceKind kind)
{
    return Query::scalar(m_ctx.db,
                         QStringLiteral("SELECT count(*) FROM usys_system WHERE AppTitle = :AppTitle AND Flag = :HostFlag"),
                         {{":AppTitle", title}, {":HostFlag", FlagOfResourceKind(kind)}})
               .toInt()
        > 0;
}

QString ResourceCreation::storedTableName(const QString &table, const QString &programDir, bool external)
{
    QString name = table.trimmed();
    if (!programDir.isEmpty()) {
        QString dir = QDir::fromNativeSeparators(programDir);
        if (!dir.endsWith(u'/'))
            dir += u'/';
        const QString normal = QDir::fromNativeSeparators(name);
        // Worked example: programDir "C:\App" and table "C:\App\data\t.dbf" become "C:/App/" and
        // "C:/App/data/t.dbf". The prefix matches case-insensitively, so "data/t.dbf" remains. The
        // size test keeps a name that is exactly the folder itself.
        if (normal.toUpper().startsWith(dir.toUpper()) && normal.size() > dir.size())
            name = normal.mid(dir.size());
    }
    // A library table keeps its name whole: "学生.2024" or "public.学生" are names too.
    if (!external || name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        return name;
    // An external table is cut to its file name up to the first dot, so "data/t.dbf" gives "t" and
    // "t.2024.dbf" also gives "t". A name starting with a dot stays whole because dot must be
    // above 0.
    name = QFileInfo(QDir::fromNativeSeparators(name)).fileName();
    const qsizetype dot = name.indexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

int ResourceCreation::insertRow(const QList<std::pair<QString, QVariant>> &values)
{
    // The column names are this file's own; only values come from the wizard.
    QStringList columns, params;
    for (const auto &value : values) {
        columns << value.first;
        // Each column gets a parameter named ":Host" plus the column name, the same name bound
        // below, so each value reaches its own column.
        params << QStringLiteral(":Host") + value.first;
    }
    const QString sql = QStringLiteral("INSERT INTO usys_system (%1) VALUES (%2)")
                            .arg(columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")))
        + m_ctx.db.dialect().returning(QStringLiteral("id"));
    Query q(m_ctx.db);
    q.prepare(sql);
    for (const auto &[column, value] : values)
        q.bind(QStringLiteral(":Host") + column, value);
    q.exec();
    // No row back means no id to report; the throw lands in create's DbError handler.
    if (!q.next())
        throw DbError(QStringLiteral("新记录没有标识"), sql);
    return q.value(0).toInt();
}

CreationResult ResourceCreation::create(WizardUse use, WizardResult r, const NodeRef &selected)
{
    CreationResult out;
    // Refused without a prompt and before any query.
    if (m_ctx.user.level != 0 || !m_ctx.db.isOpen()) {
        out.status = OpStatus::NotAllowed;
        return out;
    }
    try {
        const QString caption = WizardChoices::caption(use);
        // validate returns a message only when the result is unacceptable; the message is shown
        // and nothing is written.
        if (const auto message = WizardChoices::validate(
                r, use, caption, [this](const QString &t, ResourceKind k) { return exists(t, k); })) {
            m_ctx.prompter.warning(*message);
            out.status = OpStatus::Refused;
            return out;
        }
        const QString user = m_ctx.user.name;
        const QString parent = ResourceTreeOps(m_ctx).containerCode(selected);
        const QDate today = m_ctx.clock.today();
        TDModule &db = m_ctx.db;
        // Every insert below runs after this point and before tx.commit(), so both rows belong to
        // one transaction.
        Transaction tx(db);
        CreatedRow main;
        main.title = r.title;
        main.parentCode = parent;
        main.code = NextTreeCode(db);
        main.kind = KindOfUse(use);
        QList<std::pair<QString, QVariant>> values = {
            {QStringLiteral("FirstTable"), storedTableName(r.table, m_programDir, r.externalTable)},
            {QStringLiteral("AppTitle"), r.title},
            {QStringLiteral("FirstFieldList"), r.fieldList()},
            {QStringLiteral("Owner"), user},
            {QStringLiteral("CreatePerson"), user},
            {QStringLiteral("UserName"), user},
            {QStringLiteral("Description"), r.description},
            {QStringLiteral("ShareFlag"), r.shared},
            {QStringLiteral("Flag"), FlagOfResourceKind(main.kind)},
            {QStringLiteral("ShortCut"), r.shortCut},
            {QStringLiteral("CountFlag"), false},
            {QStringLiteral("GroupRecn"), false},
            {QStringLiteral("GroupCoding"), false},
            {QStringLiteral("ExtTable"), r.externalTable},
            {QStringLiteral("parent"), parent},
            {QStringLiteral("child"), main.code},
            {QStringLiteral("CreateDate"), today},
        };
        // Only a data form stores page count and style, and page fields and captions only when
        // there is more than one page; other uses store OrderID 0 instead.
        if (use == WizardUse::DataForm) {
            values.append({QStringLiteral("PageCount"), r.storedPageCount()});
            values.append({QStringLiteral("FormStyle"), r.style});
            if (r.storedPageCount() > 1) {
                values.append({QStringLiteral("PageField"), r.storedPageFields()});
                values.append({QStringLiteral("PageCaption"), r.storedPageCaptions()});
            }
        } else {
            values.append({QStringLiteral("OrderID"), 0});
        }
        main.id = insertRow(values);
        out.rows << main;
        if (use == WizardUse::DataForm && r.companionGrid) {
            CreatedRow grid;
            // One blank more, so that the two titles differ.
            grid.title = r.title + u' ';
            grid.parentCode = parent;
            grid.code = NextTreeCode(db);
            grid.kind = ResourceKind::Grid;
            // The grid row always stores the table as a library table, with external false and
            // ExtTable false, so the name is kept whole even when the main row's name was cut to
            // its file name.
            grid.id = insertRow({{QStringLiteral("FirstTable"), storedTableName(r.table, m_programDir, false)},
                                 {QStringLiteral("AppTitle"), grid.title},
                                 {QStringLiteral("FirstFieldList"), r.fieldList()},
                                 {QStringLiteral("Flag"), FlagOfResourceKind(ResourceKind::Grid)},
                                 {QStringLiteral("OrderID"), 0},
                                 {QStringLiteral("Owner"), user},
                                 {QStringLiteral("CreatePerson"), user},
                                 {QStringLiteral("UserName"), user},
                                 {QStringLiteral("ShareFlag"), r.shared},
                                 {QStringLiteral("CountFlag"), false},
                                 {QStringLiteral("GroupRecn"), false},
                                 {QStringLiteral("GroupCoding"), false},
                                 {QStringLiteral("ExtTable"), false},
                                 {QStringLiteral("parent"), parent},
                                 {QStringLiteral("child"), grid.code},
                                 {QStringLiteral("CreateDate"), today}});
            out.rows << grid;
        }
        tx.commit();
        // Logged once stored: a failed insert leaves no entry behind.
        if (m_log)
            m_log(QStringLiteral("新建"), r.title);
        out.status = OpStatus::Done;
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        // Rows already added, such as the main row when the grid insert failed, are dropped so a
        // failed result lists nothing.
        out.rows.clear();
        out.status = OpStatus::Failed;
    }
    return out;
}

} // namespace vek
