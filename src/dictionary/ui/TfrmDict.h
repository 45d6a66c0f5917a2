#pragma once

#include <QDialog>
#include <QHash>
#include <QVariant>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTreeWidget;

namespace vek {

struct AppContext;
class GridTableModel;

// "数据字典维护": the field dictionary by set (every row, the public attributes, or the
// rows of one resource), a table of the set's rows and an editing area for the current
// row. Rows are checked before they are saved, and a save writes only what was changed.
class TfrmDict : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDict(AppContext &ctx, QWidget *parent = nullptr);

    // Reads the tree and the dictionary; false (after telling the user) when it cannot.
    bool load();
    // Shows the set named name, as a double-click in the tree does.
    void chooseSet(const QString &name);
    QString currentSet() const { return m_set; }
    GridTableModel &model() { return *m_model; }
    QTableView *grid() const { return m_grid; }

    // "删除": deletes the shown set after a question.
    void deleteSet();
    // "保存": checks the editing area and writes the changed values of the current row.
    // False when a check refused or the write failed (the user was told).
    bool saveRow();
    // The navigator's "增加": a new row (a public attribute, or a row of the shown
    // resource) typed into the editing area and written by saveRow().
    void insertRow();
    // The navigator's "删除": the current row after a question.
    void deleteRow();
    // The navigator's "取消": drops what was typed.
    void cancelRow();
    bool inserting() const { return m_inserting; }
    // "打印(&P)": the row table through the report preview.
    void print();
    // "编辑(&E)": saves what was typed and reads the set again, staying on the row.
    void saveAndReread();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEditor();
    QWidget *buildNavigator();
    QWidget *buildMenu();
    void moveTo(int row);
    void setNameEditable(bool on);
    bool writeRow(const QHash<QString, QVariant> &now);
    void reopen(int row = 0);
    void showRow(int row);
    void showRangeKind(int kind);
    void fillFieldLists(const QString &table);
    bool checkDefault();
    bool checkRange();

    AppContext &m_ctx;
    QString m_set;
    GridTableModel *m_model = nullptr;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_titleBar = nullptr;
    QPushButton *m_delete = nullptr;
    QTableView *m_grid = nullptr;

    // The editing area: text boxes and check boxes by the usys_dict column they show.
    QHash<QString, QLineEdit *> m_texts;
    QHash<QString, QCheckBox *> m_flags;
    QComboBox *m_fromTable = nullptr;
    QComboBox *m_fromField = nullptr;
    QComboBox *m_childField = nullptr;
    QPlainTextEdit *m_statement = nullptr;
    QPlainTextEdit *m_range = nullptr;
    QButtonGroup *m_rangeKind = nullptr;
    QStackedWidget *m_rangeGroups = nullptr;
    QHash<QString, QVariant> m_loaded; // the row's values as read, by column
    QComboBox *m_format = nullptr;
    QComboBox *m_digit = nullptr;
    int m_row = -1;
    bool m_inserting = false;
};

// Shows the dictionary window modally. Who may open it is the opener's decision.
void ShowDictionaryWindow(AppContext &ctx, QWidget *parent = nullptr);

} // namespace vek
