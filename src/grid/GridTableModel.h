#pragma once

#include "platform/InOrderReading.h"
#include "platform/RecordSet.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace vek {

class TDModule;

// The lazy table model grids show: the record set holds one key per row, and a row's
// values are fetched only when a view asks for them, so a table of a million rows
// opens as fast as one of ten. Sorting re-reads the keys in the new order under the
// standing condition; the current record and the view's cells stay on their records.
// Nothing here throws into Qt: a page that cannot be read shows empty cells and
// readFailed is emitted once, until the rows are read again.
class GridTableModel : public QAbstractTableModel, public InOrderReading {
    Q_OBJECT
public:
    explicit GridTableModel(TDModule &db, QObject *parent = nullptr);

    // Opens table with fields (all when empty) under a standing condition that stays
    // under every sort, in orderBy (empty: table order). Throws DbError.
    void open(const QString &table, const QStringList &fields = {}, const QString &condition = {},
              const QVariantMap &binds = {}, const QString &orderBy = {});
    RecordSet &records() { return m_records; }
    void setReadingInOrder(bool on) override { m_records.setReadingInOrder(on); }
    void setTitles(const QStringList &titles);

    // Takes the keys read in the background for generation, telling the views which
    // rows came or went; false when they are stale.
    bool adoptKeys(quint64 generation, RowKeys keys);
    // Reads every key here, when the background could not. Throws DbError.
    void completeKeysHere();

    // The table's columns, without a parent to check: asked for every cell painted.
    int fieldCount() const { return m_records.isOpen() ? int(m_records.columns().size()) : 0; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    // Rows could not be read (or sorted); text has the engine's reason.
    void readFailed(const QString &text);

protected:
    // A failed read of row: its page shows empty and the failure is told once.
    void readFailure(int row, const QString &reason) const;

private:
    void sortFollowing(int column, Qt::SortOrder order);

    TDModule &m_db;
    mutable RecordSet m_records;
    QString m_table;
    QStringList m_fields;
    QString m_condition;
    QVariantMap m_binds;
    QStringList m_titles;
    mutable bool m_failureTold = false;
};

// What a failed read of rows tells the user, with the engine's reason.
QString ReadFailureText(const QString &reason);

} // namespace vek
