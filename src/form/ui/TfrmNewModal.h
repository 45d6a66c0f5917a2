#pragma once

#include "catalog/WizardChoices.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QVBoxLayout;

namespace vek {

struct AppContext;

// The new data window wizard: the name and table with the fields to show, then for a data
// form the look of the form, its page fields and page titles. Modal; a result only when
// the user finished it with a valid, new name.
class TfrmNewModal : public QDialog {
    Q_OBJECT
public:
    enum Page { NameAndTable = 0, Settings, PageFields, Finish };
    // Runs the table import and reports whether it brought anything.
    using ImportTables = std::function<void(QWidget *parent)>;

    TfrmNewModal(AppContext &ctx, WizardUse use, ImportTables import = {}, QWidget *parent = nullptr);

    // table: chosen at once, as for a table just designed.
    static std::optional<WizardResult> run(AppContext &ctx, WizardUse use, ImportTables import = {},
                                           QWidget *parent = nullptr, const QString &table = {});

    WizardResult result() const;
    int page() const;

    // Commands, as the buttons give them.
    void chooseTable(const QString &table);
    void moveFields(bool toChosen, bool all);
    void movePageField(bool toPages);
    void confirm();  // "确定"
    void next();     // "下一步(&N)>"
    void back();     // "<上一步(&B)"
    void finish();   // "完成"

private:
    QWidget *buildNamePage();
    QWidget *buildSettingsPage();
    QWidget *buildPageFieldPage();
    QWidget *buildFinishPage();
    // "<上一步(&B)", the step forward and "取消" at the foot of a page.
    void addStepButtons(QVBoxLayout *into, QWidget *page, const char *backName, const QString &forwardText,
                        const char *forwardName, void (TfrmNewModal::*forward)(), const char *cancelName);
    void fillTables();
    void showPage(Page page, const QString &caption);
    void showStatus();
    void pageFieldsChanged();
    bool validate();

    AppContext &m_ctx;
    WizardUse m_use;
    ImportTables m_import;
    QStringList m_available;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_name = nullptr;
    QListWidget *m_tables = nullptr;
    QWidget *m_fieldArea = nullptr;
    QListWidget *m_availableList = nullptr;
    QListWidget *m_chosenList = nullptr;
    QSpinBox *m_left = nullptr;
    QSpinBox *m_top = nullptr;
    QLineEdit *m_description = nullptr;
    QCheckBox *m_multiPage = nullptr;
    QSpinBox *m_pageCount = nullptr;
    QCheckBox *m_shortCut = nullptr;
    QCheckBox *m_shared = nullptr;
    QRadioButton *m_horizontal = nullptr;
    QCheckBox *m_companion = nullptr;
    QListWidget *m_pageSource = nullptr;
    QListWidget *m_pageFieldList = nullptr;
    QList<QLabel *> m_pageLabels;
    QList<QLineEdit *> m_pageTitles;
    QLabel *m_countStatus = nullptr;
    QLabel *m_titleStatus = nullptr;
    QString m_table;
};

} // namespace vek
