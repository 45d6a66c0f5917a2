#pragma once

#include "analysis/QueryBuilder.h"

#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace vek {

struct AppContext;
class RecordWindow;

// "查询": conditions picked from lists, shown as sentences and as lines of the condition
// expression, and a sort order; "确定" shows the result in the record window. The dialog
// is kept with its window, so reopening shows the conditions of last time.
class TfrmQuery : public QDialog {
    Q_OBJECT
public:
    // Shows the result in the window; false with the reason when it could not.
    using Apply = std::function<bool(const Condition &, const QString &orderBy, QString *error)>;

    // Throws DbError when the table's fields cannot be read.
    TfrmQuery(AppContext &ctx, QueryBuilder builder, Apply apply, QWidget *parent = nullptr);

    // The record window's "查询": shows the normal rows again when it shows a query's,
    // otherwise the window's builder (made on first use), modally.
    static void RunQueryBuilder(AppContext &ctx, RecordWindow &window, QWidget *parent);

    QueryBuilder &builder() { return m_builder; }
    // The controls a user works with, for scripted use.
    void chooseField(const QString &name);
    void chooseOperator(QueryOp op);
    void setValue(const QString &text);
    void setJoinAnd(bool on);
    bool addCondition();        // "添加"
    void clearConditions();     // "删除"
    void chooseDate(const QString &choice); // the date pop-up
    void setTypedExpression(const QString &text); // "编辑" and typing
    void sortBy(const QString &field, bool descending);
    bool run();                 // "确定"
    QStringList values() const; // "可选值" as shown
    QStringList conditionList() const;
    QString expressionText() const;

private:
    void buildConditionPage(QWidget *page);
    void buildSortPage(QWidget *page);
    void fieldChosen();
    void filterValues(const QString &typed);
    void showConditions();
    void updateSortButtons();
    void moveToSort(int row);
    void moveBack(int row);
    const QueryField *currentField() const;

    AppContext &m_ctx;
    QueryBuilder m_builder;
    Apply m_apply;
    QStringList m_allValues;
    QTabWidget *m_pages = nullptr;
    QComboBox *m_field = nullptr;
    QComboBox *m_op = nullptr;
    QLineEdit *m_value = nullptr;
    QToolButton *m_dates = nullptr;
    QRadioButton *m_and = nullptr;
    QRadioButton *m_or = nullptr;
    QListWidget *m_valueList = nullptr;
    QListWidget *m_conditions = nullptr;
    QPlainTextEdit *m_expression = nullptr;
    QPushButton *m_edit = nullptr;
    QListWidget *m_sortFields = nullptr;
    QListWidget *m_sortList = nullptr;
    QPushButton *m_sortButtons[6] = {};
};

} // namespace vek
