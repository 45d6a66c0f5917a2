/*
 * Serves the record set's key requests through a GridLoader worker. loadKeys starts a job that
 * reads row keys on the worker's connection. The job returns a closure that hands the keys to the
 * model, tagged with the generation they were asked for. A failed job falls back to completing the
 * keys on the model's own connection. The constructor registers this object as the record set's
 * key source, and the destructor stops the worker before unregistering it.
 */
#include "BackgroundKeys.h"

#include "GridTableModel.h"
#include "platform/DbError.h"

namespace vek {

BackgroundKeys::BackgroundKeys(TDModule &db, GridTableModel &model, QObject *parent)
    : QObject(parent), m_db(db), m_model(model), m_loader(std::make_unique<GridLoader>(db.connectionTarget()))
{
    m_model.records().setKeySource(this);
}

BackgroundKeys::~BackgroundKeys()
{
    // The worker stops before the record set it reads for forgets it.
    m_loader.reset();
    m_model.records().setKeySource(nullptr);
}

bool BackgroundKeys::loadKeys(quint64 generation, const KeyQuery &query)
{
    // Inside a transaction the worker would not see what this connection wrote.
    if (m_db.transactionDepth() > 0)
        return false;
    m_loader->start(
        GridLoader::Part::Keys,
        [this, generation, q = query.detached()](TDModule &db, const GridLoader::Cancelled &cancelled) {
            RowKeys keys = ReadRowKeys(db, q, &cancelled);
            // The worker only reads. The returned closure does the adopting, and adoptKeys decides
            // by generation whether these keys still apply, so a stale read emits nothing.
            return std::function<void()>([this, generation, keys = std::move(keys)]() mutable {
                if (m_model.adoptKeys(generation, std::move(keys)))
                    Q_EMIT keysLoaded();
            });
        },
        [this, generation](const QString &reason) { failed(generation, reason); });
    return true;
}

void BackgroundKeys::failed(quint64 generation, const QString &reason)
{
    const RecordSet &rs = m_model.records();
    // A failure for an older generation, or one that arrives after the keys were already
    // completed, is ignored.
    if (generation != rs.keysGeneration() || rs.keysComplete())
        return;
    try {
        // Keys are read here instead. If that also fails, the worker's reason is reported when it
        // gave one, otherwise the local error.
        m_model.completeKeysHere();
    } catch (const DbError &e) {
        Q_EMIT m_model.readFailed(ReadFailureText(reason.isEmpty() ? e.message() : reason));
        return;
    }
    Q_EMIT keysLoaded();
}

void BackgroundKeys::dropKeys()
{
    m_loader->cancel(GridLoader::Part::Keys);
}

void BackgroundKeys::hold(bool on)
{
    m_loader->hold(on);
}

void BackgroundKeys::wait()
{
    // The hold is released first so that waiting never blocks on a worker that was told not to
    // start.
    m_loader->hold(false);
    m_loader->wait(GridLoader::Part::Keys);
}

} // namespace vek
