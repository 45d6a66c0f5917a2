// A grid window's import of a file's records into its table.
#include "TfrmDBGrid.h"

#include "grid/RecordCommands.h"
#include "import/GridImport.h"
#include "import/GridImportFields.h"
#include "platform/Prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <QTableView>

namespace vek {

namespace {

// The dialog's filter; .xlsx joins the formats the original offered.
const char kImportFilter[] = "All (*.db *.dbf *.xls *.xlsx *.csv);;Paradox db (*.db);;XBase dbf (*.dbf);;"
                             "Excel(*.xls *.xlsx);;CSV(逗号分隔) (*.csv)";

} // namespace

void TfrmDBGrid::importData(bool insert)
{
    if (!mayUse(Right::Add))
        return;
    // A pending edit is saved first; when the user stays with it nothing is imported.
    if (!settleEdit())
        return;
    const QString filter = QString::fromUtf8(kImportFilter);
    const QString path = m_chooseOpen ? m_chooseOpen(filter)
                                      : QFileDialog::getOpenFileName(this, QStringLiteral("选择库文件"), QString(), filter);
    if (path.isEmpty())
        return;
    // Every record is a row of the set: the keys read in the background are needed.
    m_session->waitLoaded();
    QProgressDialog progress(QStringLiteral("正在导入数据..."), QStringLiteral("取消"), 0, 0, this);
    progress.setWindowTitle(Prompter::systemCaption());
    progress.setMinimumDuration(800);
    progress.setWindowModality(Qt::WindowModal);
    m_table->setEnabled(false);
    GridImport import(m_session->records(), m_ctx.prompter, GridImportFields(*m_session));
    // The hourglass shows while records are copied, not over the questions.
    bool busy = false;
    const std::optional<qint64> saved
        = import.run(path, insert ? GridImport::Mode::Insert : GridImport::Mode::Append, [&](qint64 done) {
              if (!busy) {
                  QApplication::setOverrideCursor(Qt::WaitCursor);
                  busy = true;
              }
              if (done % 64 == 0)
                  progress.setValue(int(qMin<qint64>(done, INT_MAX)));
              return !progress.wasCanceled();
          });
    if (busy)
        QApplication::restoreOverrideCursor();
    m_table->setEnabled(true);
    progress.reset();
    afterCommand(saved.value_or(0) > 0, true);
}

} // namespace vek
