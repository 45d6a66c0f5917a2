/*
 * Sets up and saves a data form's state. open uses the shared GridSession or creates one, then
 * builds record commands on it and hooks new records so they get the user's stamp. It then builds
 * the field plan from dictionary facts and rights, and reads the stored or definition-file layout
 * into the model against the plan's shape. saveLayout writes the model back along with GroupText.
 * The destructor removes the stamp hook.
 */
#include "FormSession.h"

#include "FormLayoutReader.h"
#include "LayoutStore.h"

#include "dictionary/FieldDictionary.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"
#include "security/Permissions.h"

namespace vek {

FormSession::FormSession(AppContext &ctx, FormResource resource, GridSession *shared)
    : m_ctx(ctx), m_resource(std::move(resource)), m_shared(shared)
{
}

FormSession::~FormSession()
{
    // A zero handle means open never registered the hook.
    if (m_stamp)
        records().onNewRecord.remove(m_stamp);
}

void FormSession::open()
{
    if (!m_shared) {
        m_own = std::make_unique<GridSession>(m_ctx, m_resource.grid);
        // The first record shows before every key is read: the window releases them.
        m_own->holdKeys();
        m_own->open();
        m_own->setUpRules();
    }
    RecordCommands::View view;
    // These go through grid(), so they reach the shared session as well as the form's own.
    view.beginAppend = [this] { grid().model().beginAppend(); };
    view.reload = [this] { grid().model().refresh(); };
    m_commands = std::make_unique<RecordCommands>(m_ctx.db, m_ctx.prompter, records(), rules(), view);
    // The hook captures this and lives on the record set, which may be a shared grid's; the
    // destructor must remove it.
    m_stamp = records().onNewRecord.add([this](RecordSet &rs) {
        for (const auto &[field, value] : newRecordStamp(m_ctx.user.name, rs.columns()))
            rs.setValue(field, value);
    });

    // The plan must exist first because the reader lays the layout out against its shape.
    m_plan = FormFieldPlan::build(records().columns(), m_resource.pages,
                                  [this](const ColumnInfo &c) { return factsOf(c); });
    const LoadedLayout layout = LayoutStore::load(m_ctx.db, m_resource.grid.id, m_resource.definitionFile);
    m_model = FormLayoutReader::read(layout.text, m_plan.shape());
    m_layoutChanged = layout.changed();
}

FormFieldFacts FormSession::factsOf(const ColumnInfo &c)
{
    FormFieldFacts facts;
    const DictionaryKey key = grid().dictionaryKey();
    // A lookup that fails leaves that field plain; the dictionary's quiet questions
    // answer what they have.
    FieldDictionary dict(m_ctx.db);
    facts.caption = dict.GetFieldCaption(key, c.name);
    facts.input = dict.GetFieldInputInfo(key, c.name);
    facts.documentField = dict.IsDocumentField(key, c.name);
    // The dictionary's read-only flag is kept and widened by the rights below, never narrowed.
    facts.readOnly = facts.input.readOnly;
    try {
        const FieldRights rights = Permissions(m_ctx).fieldRights(m_resource.grid.id, c.name);
        facts.readable = rights.readable;
        facts.readOnly = facts.readOnly || rights.readOnly;
    } catch (const DbError &) {
        // Rights that cannot be read show nothing of the field and allow no change.
        facts.readable = false;
        facts.readOnly = true;
    }
    return facts;
}

void FormSession::saveLayout()
{
    LayoutStore::save(m_ctx.db, m_resource.grid.id, m_model);
    const QString section = m_resource.grid.title;
    // The three class fields of the settings section named after the grid title are joined with CR
    // LF; empty values keep their lines, so "A", "", "C" becomes "A\r\n\r\nC".
    const QStringList group = {m_ctx.ini.value(section, QStringLiteral("ClassField")),
                               m_ctx.ini.value(section, QStringLiteral("ClassField1")),
                               m_ctx.ini.value(section, QStringLiteral("ClassField2"))};
    Query::run(m_ctx.db, QStringLiteral("UPDATE usys_system SET GroupText = :HostText WHERE id = :HostId"),
               {{":HostText", group.join(QStringLiteral("\r\n"))}, {":HostId", m_resource.grid.id}});
    // If either write throws, this line is not reached, so the flag stays set.
    m_layoutChanged = false;
}

QList<QPair<QString, QString>> FormSession::newRecordStamp(const QString &userName, const ColumnList &columns)
{
    QList<QPair<QString, QString>> values;
    for (const ColumnInfo &c : columns) {
        // Names match in any case, and the stamp uses the column's own spelling.
        if (c.name.compare(QLatin1String("UserId"), Qt::CaseInsensitive) == 0
            || c.name.compare(QLatin1String("TeacherCode"), Qt::CaseInsensitive) == 0)
            values.append({c.name, userName});
        else if (c.name.compare(QLatin1String("ShareMemo"), Qt::CaseInsensitive) == 0)
            values.append({c.name, userName.leftJustified(16, QLatin1Char(' '))});
    }
    return values;
}

} // namespace vek
