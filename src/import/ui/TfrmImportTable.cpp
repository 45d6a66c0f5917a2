/*
 * Dialog that picks a source file, lists its tables through SourceReader and copies one chosen
 * table, or every table, into the library through TableImport. Choosing a file replaces the reader
 * and clears the table, target and list; choosing a list row sets m_table and, for files with
 * several tables, the target name. The preview and the import both read from that same reader.
 * importOne reports a failed import to startImport by hiding the progress bar, which is how the
 * loop over all tables knows to stop, while a declined overwrite only skips that table.
 */
#include "TfrmImportTable.h"

#include "import/SourceError.h"
#include "import/SourceReader.h"
#include "import/TableImport.h"
#include "platform/AppContext.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

constexpr int kNarrow = 373;
constexpr int kWide = 525;
constexpr int kPreviewRows = 100;

QString fileFilter()
{
    return QStringLiteral("Access(*.mdb *.accdb);;XBase dbf (*.dbf);;Paradox db (*.db);;Excel(*.xls *.xlsx);;"
                          "文本文件(*.csv *.txt)");
}

} // namespace

TfrmImportTable::TfrmImportTable(TDModule &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_db(db), m_prompter(prompter), m_file(new QLineEdit(this)), m_tables(new QListWidget(this)),
      m_target(new QLineEdit(this)), m_copy(new QCheckBox(QStringLiteral("复制数据内容"), this)),
      m_autoId(new QCheckBox(QStringLiteral("无ID自动建立"), this)), m_all(new QCheckBox(QStringLiteral("所有数据表"), this)),
      m_previewButton(new QPushButton(QStringLiteral("显示数据表"), this)), m_preview(new QTableWidget(this)),
      m_progress(new QProgressBar(this))
{
    setObjectName("TfrmImportTable");
    setWindowTitle(QStringLiteral("导入数据表"));
    setModal(true);

    m_file->setObjectName("fileEdit");
    m_file->setReadOnly(true);
    auto *browse = new QPushButton(QStringLiteral("选择文件..."), this);
    browse->setObjectName("fileButton");
    m_tables->setObjectName("tableList");
    m_target->setObjectName("targetEdit");
    m_copy->setObjectName("copyCheck");
    // Copying data starts on; the ID option is checked and disabled, so the user cannot change it.
    m_copy->setChecked(true);
    m_autoId->setObjectName("autoIdCheck");
    m_autoId->setChecked(true);
    m_autoId->setEnabled(false);
    m_all->setObjectName("allCheck");
    m_previewButton->setObjectName("previewButton");
    m_preview->setObjectName("preview");
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->hide();
    m_progress->setObjectName("progress");
    m_progress->hide();
    auto *start = new QPushButton(QStringLiteral("开始"), this);
    start->setObjectName("startButton");
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName("closeButton");

    connect(browse, &QPushButton::clicked, this, &TfrmImportTable::chooseFile);
    connect(m_tables, &QListWidget::currentTextChanged, this, &TfrmImportTable::chooseTable);
    connect(m_previewButton, &QPushButton::clicked, this, &TfrmImportTable::togglePreview);
    connect(start, &QPushButton::clicked, this, &TfrmImportTable::startImport);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("数据表"), this), 0, 0, 1, 2);
    form->addWidget(m_tables, 1, 0, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("生成的表名："), this), 2, 0);
    form->addWidget(m_target, 2, 1);
    auto *options = new QHBoxLayout;
    options->addWidget(m_copy);
    options->addWidget(m_autoId);
    options->addWidget(m_all);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_previewButton);
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(form);
    layout->addLayout(options);
    layout->addWidget(m_progress);
    layout->addWidget(m_preview, 1);
    layout->addLayout(buttons);
    resize(kNarrow, 360);
}

TfrmImportTable::~TfrmImportTable() = default;

void TfrmImportTable::ShowTableImport(AppContext &ctx, QWidget *parent)
{
    // The dialog lives on the stack and exec() blocks until it closes.
    TfrmImportTable window(ctx.db, ctx.prompter, parent);
    window.exec();
}

void TfrmImportTable::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, windowTitle(), QString(), fileFilter());
    if (!path.isEmpty())
        setSourceFile(path);
}

bool TfrmImportTable::setSourceFile(const QString &path)
{
    // Everything tied to the previous file is cleared first, so a file that fails to open leaves
    // an empty list and no reader rather than the old tables.
    m_reader.reset();
    m_table.clear();
    m_tables->clear();
    m_target->clear();
    m_file->setText(QDir::toNativeSeparators(path));
    try {
        m_reader = SourceReader::open(path);
        const QStringList tables = TableImport::withoutCatalogNames(m_reader->tables());
        const QString ext = QFileInfo(path).suffix().toLower();
        // dBase, Paradox and text files hold a single table, so their target name comes from the
        // file, not the table; anything else is treated as having several tables.
        m_singleTableFile = ext == QLatin1String("dbf") || ext == QLatin1String("db") || ext == QLatin1String("csv")
                            || ext == QLatin1String("txt");
        m_tables->addItems(tables);
        // m_singleTableFile is set before the row is chosen, because setCurrentRow fires
        // chooseTable, which would otherwise write the table's name as the target; the file-based
        // name is then written after it.
        if (m_singleTableFile && !tables.isEmpty()) {
            m_tables->setCurrentRow(0);
            m_target->setText(TableImport::targetNameForFile(path));
        }
        return true;
    } catch (const VekError &e) {
        m_reader.reset();
        m_prompter.error(e.message());
        return false;
    }
}

void TfrmImportTable::chooseTable(const QString &table)
{
    m_table = table;
    // An empty text comes when the list is cleared; m_table is emptied so startImport and
    // showPreview see that no table is chosen.
    if (table.isEmpty())
        return;
    if (!m_singleTableFile)
        m_target->setText(TableImport::targetNameForTable(table));
    if (m_previewShown)
        showPreview();
}

void TfrmImportTable::togglePreview()
{
    m_previewShown = !m_previewShown;
    m_previewButton->setText(m_previewShown ? QStringLiteral("不显示数据表") : QStringLiteral("显示数据表"));
    m_preview->setVisible(m_previewShown);
    // Only the width changes, between 373 and 525, and the height the user set is kept.
    resize(m_previewShown ? kWide : kNarrow, height());
    showPreview();
}

void TfrmImportTable::showPreview()
{
    // The grid is cleared before any check, so a hidden preview or a missing table or reader
    // leaves it empty instead of showing the previous table.
    m_preview->clear();
    m_preview->setRowCount(0);
    if (!m_reader || m_table.isEmpty() || !m_previewShown)
        return;
    try {
        const auto table = m_reader->table(m_table);
        const SourceFieldList fields = table->fields();
        m_preview->setColumnCount(int(fields.size()));
        QStringList headers;
        for (const SourceField &f : fields)
            headers << f.name;
        m_preview->setHorizontalHeaderLabels(headers);
        QVariantList row;
        // At most kPreviewRows (100) rows are read; the loop also ends when the source runs out.
        for (int r = 0; r < kPreviewRows && table->next(row); ++r) {
            m_preview->insertRow(r);
            for (int c = 0; c < row.size(); ++c)
                m_preview->setItem(r, c, new QTableWidgetItem(row[c].toString()));
        }
    } catch (const VekError &e) {
        m_prompter.error(e.message());
    }
}

void TfrmImportTable::startImport()
{
    const bool all = m_all->isChecked();
    const QString target = m_target->text().trimmed();
    // Importing one table needs both a chosen table and a target name; importing all needs only a
    // reader, since each name is derived per entry.
    if (!m_reader || (!all && (target.isEmpty() || m_table.isEmpty())))
        return;
    if (!all && TableImport::isRefusedTarget(target)) {
        m_prompter.warning(QStringLiteral("“%1”是系统表的名称，不能作为导入的表名。").arg(target));
        return;
    }
    if (!all) {
        importOne(m_table, target, true);
        return;
    }
    const QStringList entries = TableImport::withoutCatalogNames(m_reader->tables());
    m_progress->setRange(0, int(entries.size()));
    m_progress->setValue(0);
    m_progress->show();
    int imported = 0;
    for (const QString &entry : entries) {
        // A single-table file uses the typed target for its entry; other files get a name from
        // each table, the same rule chooseTable uses.
        const QString name = m_singleTableFile ? target : TableImport::targetNameForTable(entry);
        // An empty or refused name, or a declined overwrite, leaves the bar visible and the loop
        // goes on; only an error hides it. Example: three entries, the second already exists and
        // the user answers No, so imported ends at 2; if the second had thrown instead, the loop
        // breaks and the message reports 1.
        if (!name.isEmpty() && !TableImport::isRefusedTarget(name) && importOne(entry, name, false))
            ++imported;
        else if (m_progress->isHidden())
            break; // the import ended on an error
        m_progress->setValue(m_progress->value() + 1);
    }
    m_progress->hide();
    m_prompter.info(TableImport::importedTablesMessage(imported));
}

// One entry; false when it was skipped or failed (a failure ends the whole import, and
// hides the progress bar to say so).
bool TfrmImportTable::importOne(const QString &entry, const QString &target, bool single)
{
    bool replace = false;
    // An existing target is replaced only after the user answers Yes; any other answer skips the
    // entry without hiding the progress bar, so an import of all tables continues.
    if (m_db.tableExists(target)) {
        if (m_prompter.question(QStringLiteral("系统提示！"), TableImport::existsQuestion(target), Prompter::Buttons::YesNo,
                                Prompter::Icon::Information)
            != Prompter::Answer::Yes)
            return false;
        replace = true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<qint64> rows;
    try {
        const auto source = m_reader->table(entry);
        // The progress callback lets the event loop run so the window keeps repainting during a
        // long copy, and it always returns true.
        rows = TableImport::importTable(m_db, *source, target, m_copy->isChecked(), replace, [](qint64) {
            QApplication::processEvents();
            return true;
        });
    } catch (const VekError &e) {
        QApplication::restoreOverrideCursor();
        m_progress->hide();
        m_prompter.error(e.message());
        return false;
    }
    QApplication::restoreOverrideCursor();
    // The per-table message is shown only for a single import; the row count goes into it only
    // when data was copied.
    if (single)
        m_prompter.info(TableImport::importedMessage(target, m_copy->isChecked() ? rows : std::nullopt));
    return true;
}

} // namespace vek
