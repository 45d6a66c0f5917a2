/*
 * Checks that files from other programs, opened through openForeignFile, are browsed as read-only
 * copies. The cases are a text file, a folder of table files, a database fixture when present, an
 * unreadable file and a locked one. A further test brings a table into an open library with the
 * import command. The helper write puts bytes into the test's temporary folder. listedTables reads
 * the names back from the resource panel, which is where each test looks to see what was opened.
 */
#include "MainWindowFixture.h"

#include "app/ShellSession.h"
#include "app/ui/ResourcePanel.h"
#include "grid/ui/TfrmDBGrid.h"
#include "app/ui/ResourceOpener.h"
#include "import/ui/TfrmImportTable.h"
#include "support/ModalDialog.h"
#include "import/DbfTestFile.h"
#include "import/ParadoxTestFile.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace vek;

namespace {

// Files of other programs opened with "打开": browsed read-only as plain tables.
class ForeignBrowse : public test::MainWindowTest {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        // The returned path is the full path inside the temporary folder.
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QStringList listedTables()
    {
        QStringList names;
        QTreeWidget *list = main->resourcePanel()->dataTableList();
        // Only the children of top-level items are collected, so the top-level rows themselves are
        // never counted as tables.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            for (int c = 0; c < list->topLevelItem(i)->childCount(); ++c)
                names << list->topLevelItem(i)->child(c)->text(0);
        return names;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ForeignBrowse, ATextFileIsBrowsedAsAReadOnlyTable)
{
    const QString path = write("scores.csv", QStringLiteral("姓名,成绩\n张三,90\n李四,85\n").toUtf8());
    // The same bytes are kept apart to compare with the file after closing.
    const QByteArray before = QStringLiteral("姓名,成绩\n张三,90\n李四,85\n").toUtf8();
    // On failure the prompter's texts are printed, as they say why the file was refused.
    ASSERT_TRUE(main->shell().openForeignFile(path)) << f.prompter.texts().join("\n").toStdString();
    EXPECT_TRUE(main->shell().session().browsingCopy());
    const QStringList tables = listedTables();
    ASSERT_EQ(tables.size(), 1);

    main->shell().openDataTable(tables.first());
    // The window is looked up through the opener; null means no grid came up for the table.
    auto *grid = qobject_cast<TfrmDBGrid *>(main->shell().opener().openWindow(0, tables.first()));
    ASSERT_NE(grid, nullptr) << f.prompter.texts().join("\n").toStdString();
    // Rows are counted only after waitLoaded, since the records may still be loading.
    grid->session().waitLoaded();
    // The header line gives the column names, so only the two data lines are records.
    EXPECT_EQ(grid->session().records().rowCount(), 2);
    EXPECT_FALSE(grid->setEditMode(true)) << "a copy takes no edits";
    EXPECT_TRUE(f.prompter.lastText().contains("只读")) << f.prompter.lastText().toStdString();

    // Closing ends the browsing copy; the original is then read back to check it was left as it
    // was.
    ASSERT_TRUE(main->shell().closeLibrary(false));
    EXPECT_FALSE(main->shell().session().browsingCopy());
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before) << "the file itself is never written";
}

TEST_F(ForeignBrowse, AFileThatCannotBeReadSaysWhyAndOpensNothing)
{
    // These bytes are no readable table: the message must name the file, and no library may stay
    // open.
    const QString path = write("broken.dbf", QByteArray("\x03 this is not a table", 22));
    EXPECT_FALSE(main->shell().openForeignFile(path));
    EXPECT_TRUE(f.prompter.lastText().contains("broken.dbf")) << f.prompter.lastText().toStdString();
    EXPECT_FALSE(main->shell().session().libraryOpen());
}

#ifdef VEK_ACCESS_FIXTURES
TEST_F(ForeignBrowse, AnAccessDatabaseListsItsTables)
{
    const QString path = QStringLiteral(VEK_ACCESS_FIXTURES "/testV1997.mdb");
    // Without the fixture file the test is skipped rather than failed.
    if (!QFile::exists(path))
        GTEST_SKIP() << "no Access fixture here";
    ASSERT_TRUE(main->shell().openForeignFile(path)) << f.prompter.texts().join("\n").toStdString();
    EXPECT_FALSE(listedTables().isEmpty());
}
#endif

TEST_F(ForeignBrowse, ATableImportedFromTheMenuJoinsTheLibrary)
{
    // The import command works on an open library, so the test logs in first.
    ASSERT_TRUE(openAs("admin", "admin"));
    const QString path = write("成绩单.csv", QStringLiteral("姓名,成绩\n张三,90\n").toUtf8());
    ASSERT_TRUE(main->action("actImportTable")->isEnabled());
    bool shown = false;
    // The dialog is modal, so the handler is set before the trigger. It loads the file, starts the
    // import and accepts, which lets trigger return; shown records that the dialog was the import
    // window.
    test::onModal([&](QDialog *dlg) {
        auto *w = qobject_cast<TfrmImportTable *>(dlg);
        shown = w != nullptr;
        if (w && w->setSourceFile(path))
            w->startImport();
        dlg->accept();
    });
    main->action("actImportTable")->trigger();
    ASSERT_TRUE(shown);
    const QStringList tables = f.db.tableNames();
    QString imported;
    // Names are matched by containment, so any table name that includes the file's base name
    // counts.
    for (const QString &t : tables)
        if (t.contains("成绩单"))
            imported = t;
    ASSERT_FALSE(imported.isEmpty()) << f.prompter.texts().join("\n").toStdString();
    // The one data line of the file gives one row.
    EXPECT_EQ(count("SELECT count(*) FROM " + f.db.dialect().quoteIdent(imported)), 1);
    EXPECT_TRUE(listedTables().contains(imported)) << "the list shows it at once";
}

TEST_F(ForeignBrowse, AFolderOfDbaseTablesIsBrowsedTableByTable)
{
    // Lower- and upper-case extensions must both be taken, and the text file beside them must not.
    for (const char *name : {"a.dbf", "B.DBF"}) {
        test::DbfFile d;
        d.fields = {{"NAME", 'C', 10}, {"AGE", 'N', 3}};
        d.add({"Li", " 12"});
        d.add({"Wang", " 13"});
        write(QString::fromLatin1(name), d.bytes());
    }
    write("notes.txt", "not a table");
    ASSERT_TRUE(main->shell().openForeignFile(dir.path())) << f.prompter.texts().join("\n").toStdString();
    QStringList tables = listedTables();
    // Sorting only makes the failure message stable; the count is what is checked.
    tables.sort(Qt::CaseInsensitive);
    EXPECT_EQ(tables.size(), 2) << tables.join(",").toStdString();
    EXPECT_TRUE(main->shell().session().browsingCopy());
}

TEST_F(ForeignBrowse, ALockedFileSaysThePasswordIsWrong)
{
    const QString path = QDir(dir.path()).filePath("locked.db");
    { test::PxWriter w(path, {{"A", pxfAlpha, 5}}, 936); }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(0x25); // the key field of an encrypted table
    file.write(QByteArray::fromHex("78563412"));
    file.close();
    // The patched file must be refused with the password message, and nothing is left open.
    EXPECT_FALSE(main->shell().openForeignFile(path));
    EXPECT_EQ(f.prompter.lastText(), "密码无效。");
    EXPECT_FALSE(main->shell().session().libraryOpen());
}
