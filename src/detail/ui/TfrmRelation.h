#pragma once

#include "detail/DetailLink.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace vek {

struct AppContext;

// The link editor "主子表关联定义": the detail tables of one resource, one row each, at
// most ten, edited one at a time on "关系定义" and listed on "已定义关系".
class TfrmRelation : public QDialog {
    Q_OBJECT
public:
    // masterTable: the resource's main table (its title when it has none).
    TfrmRelation(AppContext &ctx, int resourceId, const QString &title, const QString &masterTable,
                 QWidget *parent = nullptr);

    // Opens the editor modally; true when a link was stored, changed or deleted.
    static bool EditLinks(AppContext &ctx, int resourceId, const QString &title, const QString &masterTable,
                          QWidget *parent = nullptr);

    // Commands, as the buttons run them.
    void insertRow();
    bool saveRow();
    void deleteRow();
    void cancelRow();
    void moveTo(int row);

    int rowCount() const { return int(m_links.size()); }
    int currentRow() const { return m_row; }
    bool changed() const { return m_changed; }
    QString statusText() const;
    QLineEdit *edit(const QString &name) const;
    QComboBox *combo(const QString &name) const;

private:
    void load();
    void showRow();
    DetailLink fromControls() const;
    void fillDetailFields(const QString &table);
    void fillList();
    void pickFile();

    AppContext &m_ctx;
    int m_resourceId;
    QString m_title;
    QList<DetailLink> m_links;
    int m_row = -1;
    bool m_new = false; // the row shown is being inserted
    bool m_changed = false;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace vek
