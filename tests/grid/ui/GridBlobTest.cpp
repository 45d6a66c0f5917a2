/*
 * Tests, run on SQLite and Postgres, for the picture and attachment columns of the 学生档案 grid. They
 * check what those cells show and that the file and picture commands act on the field clicked
 * last. They also check that files opened from records are written inside the attachment folder.
 * The fixture swaps the grid's file opener, file chooser and attachment folder for test doubles:
 * the opener records each local path and returns `openSucceeds`, and the chooser returns whatever
 * `chosen` holds. A test therefore sets `chosen` before any command that asks for a file, and
 * calls `setEditMode(true)` before commands that write. It calls `settleEdit` before reading the
 * stored value back with a direct query.
 */
#include "GridWindowFixture.h"

#include "grid/ui/GridBlobCommands.h"
#include "grid/ui/GridCellDelegate.h"
#include "grid/ui/TfrmPicture.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTableView>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vek;
using namespace vek::test;

namespace {

// Encodes a solid 40×30 image as JPEG in memory and returns the exact encoded bytes, so a stored
// picture can be compared with them byte for byte.
QByteArray jpegBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "JPEG");
    return bytes;
}

// Writes the bytes under `name` inside the temporary directory and returns the full path; tests
// assign it to `chosen`, so the stubbed chooser hands it to the next command.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// Returns an empty array when the file cannot be opened, so a missing file shows up as a failed
// byte comparison.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The photo and attachment columns of 学生档案 in the grid: what the cells show, the
// commands on the clicked field, and files opened from records.
class GridBlobTest : public GridWindowOnEngine {
protected:
    // A skipped run returns before the grid is opened, and gtest then runs no test body. The hooks
    // can only be installed once `grid` exists, because they are set on its command object.
    void SetUp() override
    {
        GridWindowOnEngine::SetUp();
        if (IsSkipped())
            return;
        grid = openGrid(QStringLiteral("学生档案"));
        // The lambda reads `openSucceeds` each time it is called, so a test can set it to false
        // part-way through to make later opens fail.
        grid->blobCommands().setOpener([this](const QUrl &url) {
            opened << url.toLocalFile();
            return openSucceeds;
        });
        // Both arguments are ignored; the result is whatever path the test last put in `chosen`.
        grid->blobCommands().setOpenChooser([this](const QString &, const QString &) { return chosen; });
        // Points the commands at the fixture's `AttachmentFiles`, rooted in `tmp`. Copies opened
        // from records are therefore written where tests can inspect them.
        grid->blobCommands().setFiles(&files);
    }

    QModelIndex cell(int row, const char *field)
    {
        // Resolves the field name, given as UTF-8, to its model column in the grid.
        return grid->session().model().index(row, column(*grid, QString::fromUtf8(field)));
    }
    // The current index is set before `cellClicked`, so the command sees the clicked row as well
    // as the clicked field name.
    void click(int row, const char *field)
    {
        grid->table()->setCurrentIndex(cell(row, field));
        grid->blobCommands().cellClicked(QString::fromUtf8(field), QPoint(10, 10));
    }
    // Reads the column straight from the table by key with a bound parameter, bypassing the grid,
    // so it shows what was actually stored.
    QVariant stored(const char *field, const char *key)
    {
        return Query::scalar(f.db, "SELECT " + q(QString::fromUtf8(field)) + " FROM " + q("学生档案") + " WHERE "
                                       + q("编号") + " = :HostK",
                             {{":HostK", QString::fromUtf8(key)}});
    }

    std::unique_ptr<TfrmDBGrid> grid;
    QTemporaryDir tmp;
    // Members are initialised in declaration order, so `tmp` already exists when `files` is built
    // from `tmp.path()`; declaring `files` first would read an unconstructed directory.
    AttachmentFiles files{tmp.path()};
    QStringList opened;
    bool openSucceeds = true;
    QString chosen;
};

TEST_P(GridBlobTest, CellsShowAttachmentsAndPicturesDecodedOnceForRowsOnScreen)
{
    EXPECT_TRUE(grid->table()->isColumnHidden(column(*grid, QStringLiteral("档案kzm"))))
        << "the extension column has no column of its own";
    GridCellDelegate &d = grid->cellDelegate();
    QImage picture;
    // Row 0 has an attachment with extension .txt and row 1 has none; each is summarised as text
    // rather than shown.
    EXPECT_EQ(d.blobText(cell(0, "档案"), &picture), QStringLiteral("包含附件:(.txt)"));
    EXPECT_EQ(d.blobText(cell(1, "档案"), &picture), QStringLiteral("无附件"));
    // A picture cell returns no text and fills `picture` with the decoded photo; a row without a
    // photo leaves the image null.
    EXPECT_TRUE(d.blobText(cell(0, "照片"), &picture).isEmpty());
    EXPECT_EQ(picture.size(), QSize(96, 120));
    QImage none;
    EXPECT_TRUE(d.blobText(cell(8, "照片"), &none).isEmpty());
    EXPECT_TRUE(none.isNull());
    // Painting the screen twice reads and decodes each photo on it once.
    d.pictures().clear();
    const int before = d.pictures().decodes();
    grid->show();
    grid->table()->scrollTo(cell(0, "照片"));
    grid->table()->viewport()->grab();
    const int first = d.pictures().decodes() - before;
    grid->table()->viewport()->grab();
    // The first paint after scrolling to the top decodes four photos, and the second paint adds
    // none because the cache already holds them.
    EXPECT_EQ(first, 4);
    EXPECT_EQ(d.pictures().decodes() - before, first);
    EXPECT_TRUE(grid->recordHint().contains(QStringLiteral("(包含图片)")));
}

TEST_P(GridBlobTest, AttachmentCommandsStoreOpenAndDeleteTheClickedField)
{
    GridBlobCommands &c = grid->blobCommands();
    QMenu *fileOps = c.fileMenu();
    // Emitting `aboutToShow` makes the menu recompute which entries are enabled, as opening it
    // would.
    Q_EMIT fileOps->aboutToShow();
    EXPECT_FALSE(c.action("popInsertAttachment")->parentWidget()->isEnabled()) << "no field clicked yet";

    ASSERT_TRUE(grid->setEditMode(true));
    // In edit mode, clicking an attachment cell pops up the attachment menu. Row 1 has no
    // attachment, so "open" is disabled.
    click(1, "档案");
    EXPECT_TRUE(c.attachmentMenu()->isVisible());
    EXPECT_FALSE(c.action("popOpenFile")->isEnabled());
    c.attachmentMenu()->close();
    Q_EMIT fileOps->aboutToShow();
    EXPECT_TRUE(c.action("popInsertAttachment")->parentWidget()->isEnabled());
    EXPECT_FALSE(c.action("popInsertPicture")->parentWidget()->isEnabled());

    const QByteArray book("PK\x03\x04 workbook", 15);
    chosen = writeFile(tmp, QStringLiteral("成绩单.xls"), book);
    c.action("popInsertFile")->trigger();
    ASSERT_TRUE(grid->settleEdit());
    EXPECT_EQ(stored("档案", "2026002").toByteArray(), book);
    // The extension column is filled from the chosen file's suffix alongside the content.
    EXPECT_EQ(stored("档案kzm", "2026002").toString(), QStringLiteral(".xls"));

    c.action("popOpenAttachment")->trigger();
    ASSERT_EQ(opened.size(), 1);
    // The opened copy lies in the attachment folder, keeps the stored extension and holds the same
    // bytes.
    EXPECT_TRUE(opened[0].startsWith(files.folder()));
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".xls")));
    EXPECT_EQ(readFile(opened[0]), book);

    openSucceeds = false;
    click(1, "档案");
    c.attachmentMenu()->close();
    c.action("popOpenFile")->trigger();
    ASSERT_EQ(opened.size(), 2);
    // With the opener failing, the second open writes to a new path, and the message names that
    // path.
    EXPECT_NE(opened[1], opened[0]) << "a copy still open elsewhere is never overwritten";
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("先关闭") + opened[1] + QStringLiteral("文件"));

    // Deleting clears both the content and the extension column to NULL.
    c.action("popDeleteFile")->trigger();
    ASSERT_TRUE(grid->settleEdit());
    EXPECT_TRUE(stored("档案", "2026002").isNull());
    EXPECT_TRUE(stored("档案kzm", "2026002").isNull());
}

// The main menu's "文件操作" reaches the same commands through the record-window interface.
TEST_P(GridBlobTest, TheMainMenusFileCommandsFollowTheFieldClickedLast)
{
    using C = RecordCommand;
    RecordWindow &w = *grid; // QWidget has an isEnabled of its own
    // All five file commands are supported, but none is enabled until a field has been clicked.
    const C all[] = {C::InsertPicture, C::ClearPicture, C::InsertAttachment, C::OpenAttachment, C::DeleteAttachment};
    for (C c : all) {
        EXPECT_TRUE(w.supports(c));
        EXPECT_FALSE(w.isEnabled(c)) << "no field clicked yet";
    }
    ASSERT_TRUE(grid->setEditMode(true));
    click(1, "档案");
    grid->blobCommands().attachmentMenu()->close();
    // After clicking the attachment field, only the attachment commands are enabled, not the
    // picture ones.
    EXPECT_TRUE(w.isEnabled(C::InsertAttachment));
    EXPECT_FALSE(w.isEnabled(C::InsertPicture));
    const QByteArray doc("minutes", 7);
    chosen = writeFile(tmp, QStringLiteral("纪要.doc"), doc);
    w.run(C::InsertAttachment);
    ASSERT_TRUE(grid->settleEdit());
    EXPECT_EQ(stored("档案", "2026002").toByteArray(), doc);

    // The runner returns at once, so clicking the picture cell below does not wait on a picture
    // window.
    grid->blobCommands().setPictureRunner([](TfrmPicture &) { return 0; }); // a picture cell shows it
    click(1, "照片");
    EXPECT_TRUE(w.isEnabled(C::ClearPicture));
    EXPECT_FALSE(w.isEnabled(C::OpenAttachment));
}

TEST_P(GridBlobTest, DoubleClickAndReadOnlyClicksOpenTheFileAHostileExtensionStaysInside)
{
    // Gives record 2026001 an extension that climbs out of the folder, then refreshes so the grid
    // reloads it.
    Query::run(f.db, "UPDATE " + q("学生档案") + " SET " + q("档案kzm") + " = '/../../x' WHERE " + q("编号") + " = '2026001'");
    grid->session().model().refresh();
    grid->table()->setCurrentIndex(cell(0, "姓名"));
    // Double-clicking a plain field opens the record's attachment. The file must still be written
    // directly inside the attachment folder.
    Q_EMIT grid->table()->doubleClicked(cell(0, "姓名"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), files.folder());
    EXPECT_TRUE(readFile(opened[0]).startsWith("\xe9\x83\xad")); // 郭

    // A read-only grid opens the attachment on a click; a failure says so.
    openSucceeds = false;
    // The grid is still read-only here, so a click on the attachment cell opens the file instead
    // of showing the menu.
    click(0, "档案");
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("先关闭") + opened[1] + QStringLiteral("文件"));
    // A record without attachment opens nothing on a double-click.
    grid->table()->setCurrentIndex(cell(1, "姓名"));
    // Record 2026002 has no attachment at this point, so the opened count stays at 2.
    Q_EMIT grid->table()->doubleClicked(cell(1, "姓名"));
    EXPECT_EQ(opened.size(), 2);
}

TEST_P(GridBlobTest, PictureWindowStoresAnImportedFileByteForByteOnlyInAnEditableGrid)
{
    const QByteArray jpeg = jpegBytes();
    chosen = writeFile(tmp, QStringLiteral("新照片.jpeg"), jpeg);
    bool storingOffered = true;
    // The runner records whether export is offered, imports the chosen file, records again and
    // exports. Only the value after import is checked.
    grid->blobCommands().setPictureRunner([&](TfrmPicture &w) {
        storingOffered = w.action(QStringLiteral("btnExport"))->isEnabled();
        w.importFile();
        storingOffered = w.action(QStringLiteral("btnExport"))->isEnabled();
        w.exportPicture();
        return w.result();
    });
    const QByteArray before = stored("照片", "2026001").toByteArray();
    click(0, "照片");
    // Read-only: after the import, storing is still not offered and the stored photo is unchanged.
    EXPECT_FALSE(storingOffered);
    EXPECT_EQ(stored("照片", "2026001").toByteArray(), before);

    ASSERT_TRUE(grid->setEditMode(true));
    click(0, "照片");
    // In edit mode, the import enables export, and `settleEdit` writes exactly the JPEG bytes.
    EXPECT_TRUE(storingOffered);
    ASSERT_TRUE(grid->settleEdit());
    EXPECT_EQ(stored("照片", "2026001").toByteArray(), jpeg);

    // "插入图片" and "清除图片" on the clicked picture field.
    chosen.clear();
    grid->blobCommands().setPictureRunner([](TfrmPicture &) { return 0; });
    click(5, "照片");
    chosen = writeFile(tmp, QStringLiteral("p.jpg"), jpeg);
    grid->blobCommands().action("popInsertPicture")->trigger();
    ASSERT_TRUE(grid->settleEdit());
    EXPECT_EQ(stored("照片", "2026006").toByteArray(), jpeg);
    // Clearing sets the picture column to NULL, not to an empty array.
    grid->blobCommands().action("popClearPicture")->trigger();
    ASSERT_TRUE(grid->settleEdit());
    EXPECT_TRUE(stored("照片", "2026006").isNull());
}

// Runs every test above once per engine; `engineName` labels each instance.
INSTANTIATE_TEST_SUITE_P(Engines, GridBlobTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);
