#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>

namespace vek {

// A detail table kept in a dBase or Paradox file, read through the import readers and
// shown read-only: the program never writes another program's file. The rows are read
// once; following the master picks the matching ones.
class FileDetailModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileDetailModel(QObject *parent = nullptr);

    // Reads the file's table. Throws VekError (SourceError) when it cannot be read.
    void load(const QString &path);
    const QStringList &fields() const { return m_fields; }
    // Index of field (case ignored), or -1.
    int fieldIndex(const QString &field) const;

    // Shows the rows whose fields equal values (text compared without padding, numbers
    // as numbers); no fields: every row; showNone: no row.
    void select(const QList<int> &fields, const QVariantList &values);
    void showNone();
    void showAll();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    QList<int> m_shown;
};

} // namespace vek
