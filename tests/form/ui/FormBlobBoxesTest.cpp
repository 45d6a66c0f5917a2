/*
 * Tests the student card's photo box and attachment box through FormBlobBoxes on each engine. The
 * fixture routes the file choosers, the URL opener and the attachment folder through its own
 * members, so each test steers a command by setting chosen, saveTo or openSucceeds before
 * triggering it from the box's pop-up menu. Each change is saved with saveRecord and read back
 * from the first record, 2026001.
 */
#include "DataFormFixture.h"

#include "form/ui/FormBlobBoxes.h"
#include "grid/ui/TfrmPicture.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

using namespace vek;
using namespace vek::test;

namespace {

// Finds a named command in the pop-up menu that FormBlobBoxes keeps for the field's control. It
// gives nullptr when the control has no menu, so callers assert before triggering.
QAction *command(TfrmMdiChildNew &form, const char *field, const char *name)
{
    QMenu *menu = form.blobBoxes().menuOf(form.control(QString::fromUtf8(field)));
    return menu ? menu->findChild<QAction *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

// The photo box and the attachment box of the student card: what they show, their pop-ups
// and files opened from the record.
class FormBlobBoxesTest : public DataFormOnEngine {
protected:
    // When the base fixture skips, the form is never opened, and every member that uses it must
    // stay unused.
    void SetUp() override
    {
        DataFormOnEngine::SetUp();
        if (IsSkipped())
            return;
        form = openForm(QStringLiteral("学生卡片"));
        FormBlobBoxes &b = form->blobBoxes();
        // The choosers ignore their two string arguments and return whatever the test last put in
        // chosen or saveTo, read when they are called.
        b.setOpenChooser([this](const QString &, const QString &) { return chosen; });
        b.setSaveChooser([this](const QString &, const QString &) { return saveTo; });
        // Each opened URL is recorded as a local path. The lambda returns openSucceeds, which
        // decides whether the box reports the file as already open.
        b.setOpener([this](const QUrl &url) {
            opened << url.toLocalFile();
            return openSucceeds;
        });
        b.setFiles(&files);
    }
    QLabel *box(const char *field) { return qobject_cast<QLabel *>(form->control(QString::fromUtf8(field))); }

    std::unique_ptr<TfrmMdiChildNew> form;
    QTemporaryDir tmp;
    // Members are built in declaration order, so tmp already exists when files takes its path as
    // the attachment folder.
    AttachmentFiles files{tmp.path()};
    QString chosen;
    QString saveTo;
    QStringList opened;
    bool openSucceeds = true;
};

TEST_P(FormBlobBoxesTest, PhotoBoxShowsSavesReplacesAndClearsThePicture)
{
    ASSERT_NE(box("照片"), nullptr);
    EXPECT_FALSE(box("照片")->pixmap().isNull());
    // The stored photo of the first record loads at 96 by 120.
    EXPECT_EQ(box("照片")->pixmap().size(), QSize(96, 120));
    ASSERT_NE(command(*form, "照片", "popScan"), nullptr);
    for (const char *name : {"popInsertImage", "popShowImage", "popSaveImage", "popClearImage"})
        ASSERT_NE(command(*form, "照片", name), nullptr) << name;

    // Saving appends ".bmp" to the chosen name and writes a BMP file, which starts with the "BM"
    // signature.
    saveTo = tmp.filePath(QStringLiteral("photo"));
    command(*form, "照片", "popSaveImage")->trigger();
    QFile saved(saveTo + QStringLiteral(".bmp"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.read(2) == "BM");

    // The picture window's "导出图片" after "导入文件" stores the file byte for byte.
    QImage image(30, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    chosen = tmp.filePath(QStringLiteral("new.jpg"));
    ASSERT_TRUE(image.save(chosen, "JPEG"));
    QFile jf(chosen);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly));
    const QByteArray jpeg = jf.readAll();
    // The runner stands in for a user of the picture window: it imports the chosen JPEG and
    // exports it back to the record. The stored bytes equal the file's bytes, so the JPEG is kept
    // as it is and not re-encoded.
    form->blobBoxes().setPictureRunner([](TfrmPicture &w) {
        w.importFile();
        w.exportPicture();
        return w.result();
    });
    command(*form, "照片", "popShowImage")->trigger();
    EXPECT_EQ(box("照片")->pixmap().size(), QSize(30, 40));
    ASSERT_TRUE(form->saveRecord());
    EXPECT_EQ(stored("2026001", "照片").toByteArray(), jpeg);

    // Clearing empties the box, and after the save the column is NULL, not an empty picture.
    command(*form, "照片", "popClearImage")->trigger();
    EXPECT_TRUE(box("照片")->pixmap().isNull());
    ASSERT_TRUE(form->saveRecord());
    EXPECT_TRUE(stored("2026001", "照片").isNull());
}

TEST_P(FormBlobBoxesTest, AttachmentBoxInsertsOpensAndDeletesTheFile)
{
    ASSERT_NE(box("档案"), nullptr);
    EXPECT_EQ(box("档案")->text(), QStringLiteral("包含附件(.txt)|双击打开"));
    // Opening writes the stored attachment into the attachment folder under its .txt extension and
    // passes that path to the opener.
    form->blobBoxes().openFile(QStringLiteral("档案"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), files.folder());
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".txt")));

    // The content is arbitrary; only its round trip is checked, together with the extension stored
    // in 档案kzm.
    const QByteArray doc("\xD0\xCF\x11\xE0 a word file", 16);
    chosen = tmp.filePath(QStringLiteral("证书.doc"));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(doc);
    file.close();
    command(*form, "档案", "popInsertFile")->trigger();
    EXPECT_EQ(box("档案")->text(), QStringLiteral("包含附件(.doc)|双击打开"));
    ASSERT_TRUE(form->saveRecord());
    EXPECT_EQ(stored("2026001", "档案").toByteArray(), doc);
    EXPECT_EQ(stored("2026001", "档案kzm").toString(), QStringLiteral(".doc"));

    // A failed open is taken to mean the file is still open elsewhere, and the prompt names the
    // path that was tried.
    openSucceeds = false;
    command(*form, "档案", "popOpenFile")->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(f.prompter.lastText(), QStringLiteral("先关闭") + opened[1] + QStringLiteral("文件"));

    command(*form, "档案", "popDeleteFile")->trigger();
    EXPECT_EQ(box("档案")->text(), QStringLiteral("无附件,鼠标右键编辑"));
    ASSERT_TRUE(form->saveRecord());
    EXPECT_TRUE(stored("2026001", "档案").isNull());
    // A record without attachment opens nothing.
    form->blobBoxes().openFile(QStringLiteral("档案"));
    EXPECT_EQ(opened.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, FormBlobBoxesTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);
