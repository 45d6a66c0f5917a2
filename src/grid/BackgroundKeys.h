#pragma once

#include "GridLoader.h"
#include "platform/RecordSet.h"

#include <QObject>
#include <memory>

namespace vek {

class GridTableModel;

// Every key of a model's record set read on a worker with its own connection, so a
// list of a million rows shows its first screen at once. Attach before opening the
// model; whatever needs every key (a print, a delete) waits for them.
class BackgroundKeys : public QObject, private KeySource {
    Q_OBJECT
public:
    BackgroundKeys(TDModule &db, GridTableModel &model, QObject *parent = nullptr);
    ~BackgroundKeys() override;

    // While held the worker starts nothing: a window holds it until its first screen is
    // painted, so the two do not share the machine for that screen. wait() releases it.
    void hold(bool on);
    // Blocks until the keys asked for last are in (or read here when the worker failed).
    void wait();
    GridLoader &loader() { return *m_loader; }

Q_SIGNALS:
    void keysLoaded();

private:
    bool loadKeys(quint64 generation, const KeyQuery &query) override;
    void dropKeys() override;
    void awaitKeys() override { wait(); }
    void failed(quint64 generation, const QString &reason);

    TDModule &m_db;
    GridTableModel &m_model;
    std::unique_ptr<GridLoader> m_loader;
};

} // namespace vek
