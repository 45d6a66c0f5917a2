/*
 * Keeps the state behind one grid window and sends its table-wide reads either to the GridLoader
 * worker or, while this window's connection has a transaction open, to that connection itself so
 * uncommitted rows count. Work sent to the worker captures only detached copies of conditions,
 * field lists and table names, and its results come back as closures that store them and emit
 * keysLoaded, classTreeReady or footersReady. open sets the standing condition, opens the model
 * and attaches the rules; buildColumns fills the plan that requestFooters reads. The session is
 * registered as the record set's key source and answers through loadKeys, dropKeys and awaitKeys.
 */
#include "GridSession.h"

#include "BirthdayList.h"
#include "platform/StoredFilter.h"
#include "TableNames.h"

#include "dictionary/FieldDictionary.h"
#include "platform/Clock.h"
#include "platform/KeyQuery.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/TDModule.h"

namespace vek {

namespace {

bool offeredInLists(const ColumnInfo &c)
{
    using K = ColumnInfo::Kind;
    // Auto-numbered fields and memo, blob and other-kind fields are left out of the find bar and
    // classification lists.
    return !c.autoIncrement && c.kind != K::Memo && c.kind != K::Blob && c.kind != K::Other;
}

Condition detached(const Condition &c)
{
    // The SQL, each bind name and each bind value are copied through the detach helpers, so a
    // worker lambda can capture the result.
    QVariantMap binds;
    for (auto it = c.binds().begin(); it != c.binds().end(); ++it)
        binds.insert(DetachedText(it.key()), DetachedValue(it.value()));
    return Condition(DetachedText(c.sql()), binds);
}

QStringList detached(const QStringList &list)
{
    QStringList copy;
    copy.reserve(list.size());
    for (const QString &s : list)
        copy << DetachedText(s);
    return copy;
}

ClassFields detached(const ClassFields &f)
{
    return ClassFields{DetachedText(f.f1), DetachedText(f.f2), DetachedText(f.f3)};
}

// The table's names as the record set read them, for work on another connection: every
// field when the set shows them all, else none (that work then reads the schema itself).
struct KnownNames {
    QString table;
    QStringList fields;
};

KnownNames knownNames(RecordSet &rs, const GridResource &r)
{
    KnownNames k;
    // The record set's table is used when it is open, else the resource's; field names are known
    // only when the resource has no select list, i.e. the set shows every field.
    k.table = DetachedText(rs.isOpen() ? rs.table() : r.table);
    if (rs.isOpen() && r.fieldList.trimmed().isEmpty()) {
        for (const ColumnInfo &c : rs.columns())
            k.fields << DetachedText(c.name);
    }
    return k;
}

TableNames namesOn(TDModule &db, const KnownNames &k)
{
    // An empty list makes TableNames read the schema on the worker's own connection.
    return k.fields.isEmpty() ? TableNames(db, k.table) : TableNames(db, k.table, k.fields);
}

} // namespace

GridSession::GridSession(AppContext &ctx, GridResource resource)
    : m_ctx(ctx), m_resource(std::move(resource)),
      m_loader(std::make_unique<GridLoader>(ctx.db.connectionTarget())),
      m_model(std::make_unique<GridViewModel>(ctx.db))
{
    // From here on the record set asks this session for its keys.
    records().setKeySource(this);
    RuleResource rr;
    rr.id = m_resource.id;
    rr.title = m_resource.title;
    rr.table = m_resource.table;
    rr.afterSaveSql = m_resource.afterSaveSql;
    rr.afterSaveHint = m_resource.afterSaveHint;
    rr.numberingGroupField = m_resource.numberingGroupField;
    m_rules = std::make_unique<RecordRules>(ctx, rr);
    m_school = DetectSchoolMode(m_resource.title, m_resource.table);
}

GridSession::~GridSession()
{
    // The worker stops (and closes its connection) before the records it reads for go.
    m_loader.reset();
    records().setKeySource(nullptr);
    m_rules->detach(records());
}

bool GridSession::runsHere() const
{
    // A worker on its own connection would not see what this connection has not committed, so work
    // runs here while a transaction is open.
    return m_ctx.db.transactionDepth() > 0;
}

bool GridSession::loadKeys(quint64 generation, const KeyQuery &query)
{
    // Nothing is started while a transaction is open.
    if (runsHere())
        return false;
    if (m_holdKeys) {
        // While held, only the latest request is kept: a later call replaces the earlier
        // generation and query.
        m_heldKeys = HeldKeys{generation, query.detached()};
        return true;
    }
    startKeys(generation, query);
    return true;
}

void GridSession::holdKeys()
{
    m_holdKeys = true;
}

void GridSession::releaseKeys()
{
    m_holdKeys = false;
    if (!m_heldKeys)
        return;
    // Copied before reset, which destroys the held value.
    const HeldKeys held = *m_heldKeys;
    m_heldKeys.reset();
    startKeys(held.generation, held.query);
}

void GridSession::startKeys(quint64 generation, const KeyQuery &query)
{
    m_loader->start(
        GridLoader::Part::Keys,
        [this, generation, q = query.detached()](TDModule &db, const GridLoader::Cancelled &cancelled) {
            // The cancel flag lets ReadRowKeys stop early once the job is cancelled.
            RowKeys keys = ReadRowKeys(db, q, &cancelled);
            return std::function<void()>([this, generation, keys = std::move(keys)]() mutable {
                // keysLoaded is emitted only when the model accepts keys of this generation.
                if (m_model->adoptKeys(generation, std::move(keys)))
                    Q_EMIT keysLoaded();
            });
        },
        [this, generation](const QString &reason) { keysFailed(generation, reason); });
}

void GridSession::keysFailed(quint64 generation, const QString &reason)
{
    RecordSet &rs = records();
    // Ignored when a newer key read has begun or the keys are already complete.
    if (generation != rs.keysGeneration() || rs.keysComplete())
        return;
    // The worker could not read them: read them here rather than show only the first rows.
    try {
        m_model->completeKeysHere();
    } catch (const DbError &e) {
        // The worker's reason is shown; the local error's message only when that reason is empty.
        Q_EMIT m_model->readFailed(ReadFailureText(reason.isEmpty() ? e.message() : reason));
        return;
    }
    Q_EMIT keysLoaded();
}

void GridSession::dropKeys()
{
    // A held request is dropped too, so releaseKeys does not start it later.
    m_heldKeys.reset();
    m_loader->cancel(GridLoader::Part::Keys);
}

void GridSession::awaitKeys()
{
    releaseKeys(); // someone needs them now
    m_loader->wait(GridLoader::Part::Keys);
}

void GridSession::waitLoaded()
{
    releaseKeys();
    m_loader->waitAll();
}

DictionaryKey GridSession::dictionaryKey() const
{
    return DictionaryKey(m_resource.title, m_resource.table);
}

void GridSession::open()
{
    m_birthdayField = BirthdayFieldOf(m_resource.storedFilter);
    // With a birthday field the standing filter is not read at all.
    if (m_birthdayField) {
        // The birthday list shows the whole table by the chosen birthday window.
        m_base = Condition();
    } else {
        m_base = ReadStoredFilter(m_ctx.db.dialect(), m_resource.storedFilter, m_resource.filterBinds, m_ctx.clock.today());
    }
    const QStringList fields = SplitFieldList(m_resource.fieldList);
    try {
        m_model->open(m_resource.table, fields, m_base.sql(), m_base.binds());
    } catch (const DbError &) {
        // Once more: a library another program was writing to may be free again.
        m_model->open(m_resource.table, fields, m_base.sql(), m_base.binds());
    }
    m_rules->attach(records());
    // Rules are off in the birthday and school modes.
    m_rules->setEnabled(!specialMode());
    readFields();
}

void GridSession::readFields()
{
    m_fields.clear();
    FieldDictionary dict(m_ctx.db);
    const DictionaryKey key = dictionaryKey();
    for (const ColumnInfo &c : records().columns()) {
        if (!offeredInLists(c))
            continue;
        GridField f;
        f.name = c.name;
        f.kind = c.kind;
        // Browse mode shows field names; otherwise the dictionary caption, falling back to the
        // name when it is empty.
        f.caption = m_resource.browseMode ? c.name : dict.GetFieldCaption(key, c.name);
        if (f.caption.isEmpty())
            f.caption = c.name;
        m_fields << f;
    }
}

QString GridSession::fieldOfCaption(const QString &caption) const
{
    // When two fields share a caption the first one wins; an unknown caption gives an empty name.
    for (const GridField &f : m_fields) {
        if (f.caption == caption)
            return f.name;
    }
    return {};
}

Condition GridSession::current() const
{
    return Condition::allOf({m_base, m_layers[0], m_layers[1], m_layers[2]});
}

void GridSession::setFilter(FilterLayer layer, const Condition &c)
{
    // The layers are replaced only after setCondition returns, so an exception leaves the kept
    // layers as they were.
    std::array<Condition, 3> layers = m_layers;
    layers[int(layer)] = c;
    const Condition all = Condition::allOf({m_base, layers[0], layers[1], layers[2]});
    m_model->setCondition(all.sql(), all.binds());
    m_layers = layers;
    if (layer == FilterLayer::Node)
        m_rules->setClassification({});
}

void GridSession::setUpRules()
{
    m_rules->setUp(records());
}

const ColumnPlan &GridSession::buildColumns()
{
    FieldDictionary dict(m_ctx.db);
    const QString section = m_resource.title;
    const QList<CalcDef> calcs = ReadCalcDefs(m_ctx.ini, section);
    const bool catalog = !m_resource.browseMode;
    m_plan = PlanColumns(dict, dictionaryKey(), records().columns(), m_ctx.ini.value(section, "FieldList"), calcs,
                         !catalog, m_ctx.user.rightsInForce(), catalog);
    m_model->setCalcDefs(calcs, m_ctx.clock.today());
    QSet<QString> readOnly, documents;
    for (const PlannedColumn &c : m_plan.columns) {
        // Calculated columns are not stored fields; the others are keyed in lower case.
        if (c.calculated)
            continue;
        if (c.readOnly)
            readOnly << c.field.toLower();
        if (c.documentField)
            documents << c.field.toLower();
    }
    m_model->setReadOnlyFields(readOnly);
    m_model->setDocumentFields(documents);
    if (catalog)
        m_model->setDisplayFormats(dict.ApplyDisplayFormats(dictionaryKey(), records().columns()));
    return m_plan;
}

ClassFields GridSession::classFields() const
{
    const QString s = m_resource.title;
    return ResolveClassFields(m_ctx.ini.value(s, "ClassField"), m_ctx.ini.value(s, "ClassField1"),
                              m_ctx.ini.value(s, "ClassField2"),
                              [this](const QString &caption) { return fieldOfCaption(caption); });
}

void GridSession::requestClassTree(const ClassFields &f, bool countsOn)
{
    QStringList choices;
    if (!m_resource.browseMode) {
        FieldDictionary dict(m_ctx.db);
        choices = dict.GetFieldInputInfo(dictionaryKey(), f.f1).choices;
    }
    // The tree's root label is the resource's group hint, or fixed text when that is blank.
    const QString root = m_resource.groupHint.trimmed().isEmpty() ? QStringLiteral("全部") : m_resource.groupHint;
    const bool afterSave = !m_resource.afterSaveSql.trimmed().isEmpty();
    // build captures only detached copies so it can run on either connection; it throws when the
    // classification has no fields.
    auto build = [names = knownNames(records(), m_resource), f = detached(f), base = detached(m_base),
                  choices = detached(choices), root = DetachedText(root), countsOn, afterSave](TDModule &db) {
        if (f.list().isEmpty())
            throw DbError(QStringLiteral("没有指定分组字段"));
        return BuildClassTree(db, namesOn(db, names), f, base, choices, root, countsOn, afterSave);
    };
    auto failed = [this](const QString &reason) { Q_EMIT classTreeFailed(reason); };
    if (runsHere()) {
        // Cancelling the worker's tree keeps a late result from replacing the one built here.
        m_loader->cancel(GridLoader::Part::Tree);
        try {
            const ClassNode tree = build(m_ctx.db);
            Q_EMIT classTreeReady(f, countsOn, tree);
        } catch (const DbError &e) {
            failed(e.message());
        }
        return;
    }
    m_loader->start(
        GridLoader::Part::Tree,
        [this, build, f = detached(f), countsOn](TDModule &db, const GridLoader::Cancelled &) {
            // The tree is built on the worker while this closure is constructed; the closure only
            // emits on the window's thread.
            return std::function<void()>([this, f, countsOn, tree = build(db)] { Q_EMIT classTreeReady(f, countsOn, tree); });
        },
        failed);
}

void GridSession::selectClassNode(const ClassFields &f, const ClassNode &node)
{
    setFilter(FilterLayer::Node, ClassNodeCondition(m_ctx.db.dialect(), f, node));
    // New records take the node's values while its filter holds.
    m_rules->setClassification(ClassNodeValues(f, node));
}

bool GridSession::requestFooters()
{
    FooterRequest req;
    // Calculated columns get no footer query; one column may appear in all three lists.
    for (const PlannedColumn &c : m_plan.columns) {
        if (c.calculated)
            continue;
        if (c.sum)
            req.sum << c.field;
        if (c.average)
            req.average << c.field;
        if (c.count)
            req.count << c.field;
    }
    const Condition where = current();
    // The same rows under the same condition give the same values, whatever their order.
    QString key = where.sql() + QChar(0x1f) + QString::number(records().dataVersion());
    for (auto it = where.binds().begin(); it != where.binds().end(); ++it)
        key += QChar(0x1f) + it.key() + '=' + it.value().toString();
    key += QChar(0x1e) + req.sum.join(',') + QChar(0x1e) + req.average.join(',') + QChar(0x1e) + req.count.join(',');
    if (key == m_footerKey)
        return false;
    m_footerKey = key;
    // Old values are cleared first, so none are shown for the new condition.
    m_footerValues = {};
    if (req.isEmpty()) {
        // With nothing requested, any pending footer work is cancelled and footersReady follows at
        // once with empty values.
        m_loader->cancel(GridLoader::Part::Footers);
        Q_EMIT footersReady();
        return true;
    }
    // A failure leaves the footers empty; the records are still shown.
    auto failed = [this](const QString &) {
        m_footerValues = {};
        Q_EMIT footersReady();
    };
    if (runsHere()) {
        m_loader->cancel(GridLoader::Part::Footers);
        try {
            // The table name is read from the open record set on this connection.
            m_footerValues = ComputeFooters(m_ctx.db, records().table(), where, req);
            Q_EMIT footersReady();
        } catch (const DbError &e) {
            failed(e.message());
        }
        return true;
    }
    m_loader->start(
        GridLoader::Part::Footers,
        [this, names = knownNames(records(), m_resource), where = detached(where),
         req = FooterRequest{detached(req.sum), detached(req.average), detached(req.count)}](
            TDModule &db, const GridLoader::Cancelled &) {
            // ComputeFooters runs on the worker while the closure is built; only the assignment
            // and the signal happen on the window's thread.
            return std::function<void()>([this, values = ComputeFooters(db, namesOn(db, names), where, req)] {
                m_footerValues = values;
                Q_EMIT footersReady();
            });
        },
        failed);
    return true;
}

} // namespace vek
