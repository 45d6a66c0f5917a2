#pragma once

#include "grid/ViewChoice.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vek {

class IniFile;
class Prompter;

// "自定义视图": which fields the grid shows and in which order ("字段列表"), and its
// calculated columns ("计算字段", at most 11). "确定" writes both into the settings
// section of the resource title.
//
// objectNames: "fieldList", "upButton", "downButton", "allBox"; "calcNames",
// "calcExpressions", "calcGroup", "calcName", "calcExpression", "addButton",
// "confirmButton", "deleteButton"; "okButton", "cancelButton".
class TfrmGridField : public QDialog {
    Q_OBJECT
public:
    TfrmGridField(IniFile &ini, Prompter &prompter, const QString &resourceTitle,
                  const QList<ViewChoice::Field> &fields, bool showCalculated, QWidget *parent = nullptr);

    QList<ViewChoice::Item> items() const;
    const QList<CalcDef> &calcs() const { return m_calcs; }

    void accept() override;

private:
    void moveSelected(int step);
    void updateMoveButtons();
    void tickAll(bool on);
    void startAdding();
    void showEntry(int row);
    void confirmEntry();
    void deleteEntry();
    void hideGroup();
    void refillCalcLists();

    IniFile &m_ini;
    Prompter &m_prompter;
    QString m_title;
    QList<CalcDef> m_calcs;
    int m_editing = -1; // the entry shown in the group, -1 while adding

    QTabWidget *m_tabs;
    QListWidget *m_fields;
    QPushButton *m_up, *m_down;
    QCheckBox *m_all;
    QListWidget *m_names, *m_expressions;
    QGroupBox *m_group;
    QLineEdit *m_name, *m_expression;
    QPushButton *m_add, *m_confirm, *m_delete;
};

} // namespace vek
