#pragma once

#include "catalog/TableDesign.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace vek {

struct AppContext;

// "新建数据表": a new table's name, its fields (name, kind, length or digits, decimals,
// required, default) and an identity key; or, for an existing table, one more field.
// The statements are made and run by TableDesign; refusals are shown and the window stays.
class TfrmTableDesign : public QDialog {
    Q_OBJECT
public:
    enum class Mode { NewTable, AddField };
    enum Column { NameColumn = 0, KindColumn, LengthColumn, ScaleColumn, RequiredColumn, DefaultColumn };

    TfrmTableDesign(AppContext &ctx, Mode mode, const QString &table = {}, QWidget *parent = nullptr);

    // Returns the table created or changed, or empty when nothing was done.
    static QString newTable(AppContext &ctx, QWidget *parent = nullptr);
    static bool addField(AppContext &ctx, const QString &table, QWidget *parent = nullptr);

    void addFieldRow(const DesignField &field = {});
    void removeFieldRow();
    TableDesign design() const;
    // "确定": creates the table (or adds the field) and closes on success.
    void confirm();

private:
    DesignField fieldOfRow(int row) const;

    AppContext &m_ctx;
    Mode m_mode;
    QLineEdit *m_table = nullptr;
    QCheckBox *m_identity = nullptr;
    QLineEdit *m_identityName = nullptr;
    QTableWidget *m_fields = nullptr;
};

} // namespace vek
