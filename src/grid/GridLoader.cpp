/*
 * Runs the database work of three grid parts on one worker thread with its own reader connection,
 * and hands each result back to this object's thread through a queued call. start queues a job
 * with a new generation and its own cancel flag, cancelling the part's earlier job; run takes jobs
 * in order, opens the connection on first use and queues a Done entry; deliverDone drops entries
 * that are no longer wanted. Four generation arrays per part, guarded by m_mutex, tell apart what
 * is wanted, started, finished by the worker and taken here.
 */
#include "GridLoader.h"

#include "platform/DbError.h"
#include "platform/KeyQuery.h"

namespace vek {

namespace {

ConnectionTarget detachedTarget(const ConnectionTarget &t)
{
    // Every text goes through DetachedText, so the copy the worker keeps shares no string data
    // with the caller's target.
    ConnectionTarget copy;
    copy.engine = t.engine;
    copy.file = DetachedText(t.file);
    copy.server.host = DetachedText(t.server.host);
    copy.server.port = t.server.port;
    copy.server.database = DetachedText(t.server.database);
    copy.server.user = DetachedText(t.server.user);
    copy.server.password = DetachedText(t.server.password);
    return copy;
}

} // namespace

GridLoader::GridLoader(const ConnectionTarget &target, QObject *parent) : QObject(parent)
{
    m_thread = std::thread(&GridLoader::run, this, detachedTarget(target));
}

GridLoader::~GridLoader()
{
    {
        // Under the lock, each part's current work is cancelled (its running statement
        // interrupted) and each queued job is marked cancelled, so nothing more is delivered.
        std::lock_guard lock(m_mutex);
        m_stop = true;
        for (auto &c : m_current) {
            if (c)
                stop(c);
        }
        for (Job &j : m_queue)
            j.cancelled->store(true);
    }
    // The notify wakes the worker's wait so it sees m_stop; after join the connection is closed.
    m_changed.notify_all();
    m_thread.join();
}

void GridLoader::run(ConnectionTarget target)
{
    // The connection is made, used and closed on this thread only.
    std::unique_ptr<TDModule> db;
    QString openFailure;
    for (;;) {
        std::unique_lock lock(m_mutex);
        // While held or with nothing queued the worker sleeps; m_stop wakes it even while held.
        m_changed.wait(lock, [this] { return m_stop || (!m_held && !m_queue.empty()); });
        if (m_stop)
            break;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // m_running tells stop() whether the job being cancelled is the one whose statement is
        // running now.
        m_running = job.cancelled;
        lock.unlock();

        std::function<void()> deliver;
        if (!job.cancelled->load()) {
            try {
                // The open is tried once: a failure is kept in openFailure, and every later job
                // fails with that message and no new attempt.
                if (!db && openFailure.isEmpty()) {
                    db = std::make_unique<TDModule>();
                    try {
                        db->openReader(target);
                    } catch (const DbError &e) {
                        openFailure = e.message();
                    }
                    // The interrupt object is built outside the lock, then published together with
                    // the connection name under it.
                    auto interrupt = db->isOpen() ? std::make_unique<StatementInterrupt>(*db) : nullptr;
                    std::lock_guard named(m_mutex);
                    m_connection = db->isOpen() ? db->connectionName() : QString();
                    m_interrupt = std::move(interrupt);
                }
                if (!openFailure.isEmpty())
                    throw DbError(openFailure);
                deliver = job.work(*db, *job.cancelled);
            } catch (const DbError &e) {
                // A failure becomes a delivery that calls failed on the receiving thread; with no
                // failed handler it does nothing.
                deliver = [failed = job.failed, reason = e.message()] {
                    if (failed)
                        failed(reason);
                };
            } catch (const std::exception &e) {
                deliver = [failed = job.failed, reason = QString::fromLocal8Bit(e.what())] {
                    if (failed)
                        failed(reason);
                };
            }
        }
        // The inputs go before the result is handed over: nothing is left shared between
        // this thread and the window's.
        job.work = nullptr;
        lock.lock();
        m_running.reset();
        const int p = int(job.part);
        // Cancelled jobs also count as finished, so wait() does not block on work that will never
        // deliver; qMax keeps the value from going down.
        m_finished[p] = qMax(m_finished[p], job.generation);
        if (!job.cancelled->load())
            m_done.push_back(Done{job.part, job.generation, deliver ? std::move(deliver) : [] {}});
        lock.unlock();
        m_changed.notify_all();
        // The notify serves wait(); the queued call runs deliverDone on this object's thread.
        QMetaObject::invokeMethod(this, &GridLoader::deliverDone, Qt::QueuedConnection);
    }
    {
        // No interrupt reaches the connection while it closes.
        std::lock_guard lock(m_mutex);
        // The interrupt and the name go under the lock before the connection is destroyed, so
        // stop() cannot interrupt a connection that is closing.
        m_interrupt.reset();
        m_connection.clear();
    }
    db.reset();
}

void GridLoader::stop(const std::shared_ptr<Cancelled> &work)
{
    work->store(true);
    // A statement over a million rows may run for a while yet: stop it there.
    if (m_running == work && m_interrupt)
        m_interrupt->interrupt();
}

void GridLoader::start(Part part, Work work, Failed failed)
{
    const int p = int(part);
    {
        std::lock_guard lock(m_mutex);
        if (m_current[p])
            stop(m_current[p]);
        // One counter serves all parts, so generations are unique and rising; e.g. Keys gets 1,
        // Tree 2, then Keys again 3, which cancels the first Keys job and sets m_wanted[Keys] to
        // 3.
        const quint64 generation = ++m_counter;
        m_wanted[p] = generation;
        m_lastStarted[p] = generation;
        m_current[p] = std::make_shared<Cancelled>(false);
        m_queue.push_back(Job{part, generation, m_current[p], std::move(work), std::move(failed)});
    }
    m_changed.notify_all();
}

void GridLoader::cancel(Part part)
{
    const int p = int(part);
    std::lock_guard lock(m_mutex);
    if (m_current[p])
        stop(m_current[p]);
    // A new generation makes any result still coming stale; setting m_taken to it makes busy(part)
    // false at once, while m_lastStarted keeps finished() waiting for the cancelled job.
    m_wanted[p] = ++m_counter;
    m_taken[p] = m_wanted[p];
}

bool GridLoader::finished(Part part) const
{
    return m_finished[int(part)] >= m_lastStarted[int(part)];
}

bool GridLoader::workerDone(Part part) const
{
    std::lock_guard lock(m_mutex);
    return finished(part);
}

bool GridLoader::busy(Part part) const
{
    std::lock_guard lock(m_mutex);
    // E.g. wanted 5 and taken 3 is busy; once generation 5 is delivered, taken is 5 and the part
    // is idle.
    return m_taken[int(part)] < m_wanted[int(part)];
}

bool GridLoader::busy() const
{
    return busy(Part::Keys) || busy(Part::Tree) || busy(Part::Footers);
}

void GridLoader::wait(Part part)
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stop || finished(part); });
    }
    // Delivers here rather than waiting for the queued call; that call then finds m_done empty.
    deliverDone();
}

void GridLoader::waitAll()
{
    // What is delivered may start more work (a tree after the keys): wait for that too.
    for (int round = 0; round < 16 && busy(); ++round) {
        for (Part p : {Part::Keys, Part::Tree, Part::Footers})
            wait(p);
    }
}

void GridLoader::hold(bool on)
{
    {
        std::lock_guard lock(m_mutex);
        m_held = on;
    }
    m_changed.notify_all();
}

QString GridLoader::connectionName() const
{
    std::lock_guard lock(m_mutex);
    return m_connection;
}

void GridLoader::deliverDone()
{
    std::deque<Done> done;
    {
        std::lock_guard lock(m_mutex);
        // Entries are swapped out so deliveries run without m_mutex: a delivery may call start()
        // or cancel(), which lock it again.
        done.swap(m_done);
    }
    for (Done &d : done) {
        const int p = int(d.part);
        {
            std::lock_guard lock(m_mutex);
            // The check is made again for each entry, because an earlier delivery in the same
            // batch may have started or cancelled a part.
            if (d.generation != m_wanted[p])
                continue; // started again or cancelled since: stale
            m_taken[p] = d.generation;
        }
        d.deliver();
    }
}

} // namespace vek
