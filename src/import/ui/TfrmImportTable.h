#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace vek {

struct AppContext;
class Prompter;
class SourceReader;
class TDModule;

// "导入数据表": copies tables of an Access, Excel, dBase, Paradox or text file into the
// library as new tables (TableImport), one or all of them.
class TfrmImportTable : public QDialog {
    Q_OBJECT
public:
    TfrmImportTable(TDModule &db, Prompter &prompter, QWidget *parent = nullptr);
    ~TfrmImportTable() override;

    // Shows the window modally; the caller refreshes its own table lists afterwards.
    static void ShowTableImport(AppContext &ctx, QWidget *parent = nullptr);

    // Choosing a file, as the file button does: its tables fill the list (the catalog's
    // own left out); a file that is one table is chosen at once. False when it cannot be
    // read (the reason has been shown).
    bool setSourceFile(const QString &path);
    void startImport();

private:
    void chooseFile();
    void chooseTable(const QString &table);
    void togglePreview();
    void showPreview();
    bool importOne(const QString &entry, const QString &target, bool single);

    TDModule &m_db;
    Prompter &m_prompter;
    std::unique_ptr<SourceReader> m_reader;
    bool m_singleTableFile = false;
    QString m_table;
    QLineEdit *m_file;
    QListWidget *m_tables;
    QLineEdit *m_target;
    QCheckBox *m_copy;
    QCheckBox *m_autoId;
    QCheckBox *m_all;
    QPushButton *m_previewButton;
    QTableWidget *m_preview;
    QProgressBar *m_progress;
    bool m_previewShown = false;
};

} // namespace vek
