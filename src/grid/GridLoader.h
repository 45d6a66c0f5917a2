#pragma once

#include "StatementInterrupt.h"

#include "platform/TDModule.h"

#include <QObject>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vek {

// Work over a whole table (every key, the classification counts, the footers) runs here,
// on a thread of its own with its own connection to the library, so the window's thread
// never waits for it. The work of each part has a generation: starting the part again,
// or cancelling it, makes what ran before stale, and a stale result is dropped.
class GridLoader : public QObject {
    Q_OBJECT
public:
    enum class Part { Keys, Tree, Footers };
    using Cancelled = std::atomic<bool>;
    // Runs on the worker with its connection, using only copies it owns; returns what is
    // then run on this object's thread with the result.
    using Work = std::function<std::function<void()>(TDModule &db, const Cancelled &cancelled)>;
    using Failed = std::function<void(const QString &reason)>;

    explicit GridLoader(const ConnectionTarget &target, QObject *parent = nullptr);
    // Cancels the work and waits for the thread: its connection is closed on return.
    ~GridLoader() override;

    // A DbError thrown by work goes to failed, here. Work started before for the same
    // part is cancelled.
    void start(Part part, Work work, Failed failed);
    void cancel(Part part);
    // Started and its result not yet taken.
    bool busy(Part part) const;
    // The worker is through with the part's last work (its result may wait to be taken).
    bool workerDone(Part part) const;
    bool busy() const;
    // Blocks until the part's last work is done and delivers what is done.
    void wait(Part part);
    // The same for every part, until nothing more is started.
    void waitAll();
    // While held, the worker starts no work (tests look at a window before its work is in).
    void hold(bool on);
    // The name of the worker's connection while it is open, else empty.
    QString connectionName() const;

private:
    struct Job {
        Part part;
        quint64 generation;
        std::shared_ptr<Cancelled> cancelled;
        Work work;
        Failed failed;
    };
    struct Done {
        Part part;
        quint64 generation;
        std::function<void()> deliver;
    };
    static constexpr int kParts = 3;

    void run(ConnectionTarget target);
    // Sets the cancel flag, and stops the statement of that work if it is running (with m_mutex held).
    void stop(const std::shared_ptr<Cancelled> &work);
    void deliverDone();
    bool finished(Part part) const; // with m_mutex held

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    std::deque<Done> m_done;
    std::array<quint64, kParts> m_wanted{};       // generation whose result counts
    std::array<quint64, kParts> m_lastStarted{};  // generation of the last work started
    std::array<quint64, kParts> m_finished{};     // last generation the worker is done with
    std::array<quint64, kParts> m_taken{};        // last generation delivered or dropped here
    std::array<std::shared_ptr<Cancelled>, kParts> m_current;
    std::shared_ptr<Cancelled> m_running;           // the work the worker is doing
    std::unique_ptr<StatementInterrupt> m_interrupt; // of the worker's connection while open
    quint64 m_counter = 0;
    bool m_stop = false;
    bool m_held = false;
    QString m_connection;
    std::thread m_thread;
};

} // namespace vek
