/*
 * Tests how form definition files are read, written, refused and named, and how stored picture
 * paths are resolved. The helpers encode text as GB18030, read and write raw bytes, and turn a
 * thrown VekError into its message so failures can be compared as plain text. The read test reuses
 * one temporary path and overwrites it for each byte variant, expecting the same decoded text
 * every time. The refusal test checks both the message and that the refused file's bytes are
 * unchanged. The naming tests redirect XDG_DATA_HOME to a temporary folder and restore it
 * afterwards.
 */
#include "FormFixture.h"

#include "catalog/Catalog.h"
#include "form/DefinitionFile.h"
#include "form/LayoutPaths.h"
#include "platform/TDModule.h"
#include "platform/VekError.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace vek;
using namespace vek::test;

namespace {

QByteArray gb18030(const QString &text)
{
    // The encoder produces the bytes a definition file holds on disk, so tests can compare file
    // contents byte for byte.
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which the refusal test rules out before comparing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A fatal assertion here returns only from this helper, so a failed open leaves the file
    // unwritten but the calling test keeps running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString messageOf(const std::function<void()> &action)
{
    // Only VekError is caught; any other exception fails the test. When nothing throws, the
    // sentinel text never equals an expected message.
    try {
        action();
    } catch (const VekError &e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}

} // namespace

TEST(DefinitionFile, IsReadInGb18030OrUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("学校系统.vek"));
    const QString school = QStringLiteral("[学校系统-1]\r\nUserDefineLabel1=学校系统\r\n");
    const QString names = QStringLiteral("[T-1]\r\nDynaLabel0=姓名：「张三」\r\n");
    // GBK bytes that are valid UTF-8 too ("ѧУϵͳ"), GBK bytes that are not, UTF-8 with
    // and without a byte order mark.
    ASSERT_EQ(QString::fromUtf8(gb18030(school)), QStringLiteral("[ѧУϵͳ-1]\r\nUserDefineLabel1=ѧУϵͳ\r\n"));
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {gb18030(school), school},
        {gb18030(names), names},
        {school.toUtf8(), school},
        {"\xEF\xBB\xBF" + names.toUtf8(), names},
    };
    // Every case overwrites the same file, so each read sees only that case's bytes.
    for (const auto &c : cases) {
        putBytes(path, c.bytes);
        EXPECT_EQ(DefinitionFile::read(path), c.text) << c.bytes.toHex().toStdString();
    }
}

TEST(DefinitionFile, IsWrittenInGb18030AndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("学生档案.vek"));
    const QString text = QString::fromUtf8(fixtureBytes(QStringLiteral("full-layout.txt")));
    // Writing goes out as GB18030 whatever the text holds, and reading it back restores the text.
    DefinitionFile::write(path, text);
    EXPECT_EQ(fileBytes(path), gb18030(text));
    EXPECT_EQ(DefinitionFile::read(path), text);

    // An older definition in UTF-8 and an empty file are overwritten.
    putBytes(path, "[T-1]\nFormwidth=1\n");
    DefinitionFile::write(path, text);
    EXPECT_EQ(fileBytes(path), gb18030(text));
    putBytes(path, {});
    // An empty file counts as overwritable, unlike the files in the next test.
    DefinitionFile::write(path, text);
    EXPECT_EQ(DefinitionFile::read(path), text);
}

TEST(DefinitionFile, NeverOverwritesOrLoadsWhatIsNoDefinition)
{
    QTemporaryDir dir;
    // A library file of the same name, as a form titled like its library would give.
    const QString library = dir.filePath(QStringLiteral("学生档案.vek"));
    {
        // A real SQLite library stored under a .vek name must be refused like any other file that
        // is no definition.
        TDModule db;
        db.createSqliteFile(library);
        CreateFullCatalog(db);
        db.close();
    }
    const QString notes = dir.filePath(QStringLiteral("notes.vek"));
    putBytes(notes, "Dear user,\r\nthese are notes.\r\n");
    const QString big = dir.filePath(QStringLiteral("big.vek"));
    // The header plus kMaxSize filler bytes makes the file longer than kMaxSize, so it is refused
    // for size alone.
    putBytes(big, "[T-1]\r\n" + QByteArray(DefinitionFile::kMaxSize, ';'));

    // Each path is refused for writing and for reading, and the write leaves its bytes exactly as
    // they were.
    for (const QString &path : {library, notes, big}) {
        const QByteArray before = fileBytes(path);
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(messageOf([&] { DefinitionFile::write(path, QStringLiteral("[T-1]\r\n")); }),
                  "文件" + path + "不是窗体定义文件，不能覆盖!");
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(messageOf([&] { DefinitionFile::read(path); }), "文件" + path + "不是窗体定义文件!");
    }
    // A missing file and a folder that does not exist fail with the read and save messages rather
    // than the definition messages.
    EXPECT_TRUE(messageOf([&] { DefinitionFile::read(dir.filePath("absent.vek")); }).startsWith("无法读取文件"));
    EXPECT_TRUE(messageOf([&] { DefinitionFile::write(dir.filePath("no/such/folder.vek"), "[T-1]\r\n"); })
                    .startsWith("无法保存文件"));
}

TEST(DefinitionFile, IsSavedInTheUserDataFolderUnderItsTitle)
{
    QTemporaryDir home;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // The slash and colon in the title become underscores, and defaultPath creates the forms
    // folder, as the next line checks.
    EXPECT_EQ(DefinitionFile::defaultPath(QStringLiteral("学生/档案:1")),
              home.path() + QStringLiteral("/vek2000/forms/学生_档案_1.vek"));
    EXPECT_TRUE(QDir(home.path() + QStringLiteral("/vek2000/forms")).exists());
    qputenv("XDG_DATA_HOME", saved);

    // Forbidden characters and tabs become underscores, a leading dot is dropped, and titles that
    // leave no usable name fall back to "form".
    const struct {
        const char *title;
        const char *file;
    } cases[] = {
        {"学生档案", "学生档案.vek"}, {"a\\b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h.vek"}, {"..", "form.vek"},
        {"  ", "form.vek"},          {".hidden", "hidden.vek"},                  {"tab\there", "tab_here.vek"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DefinitionFile::fileNameFor(QString::fromUtf8(c.title)), QString::fromUtf8(c.file)) << c.title;
}

TEST(LayoutPaths, PicturesStoredWithWindowsPathsAreFoundBelowTheBaseFolders)
{
    QTemporaryDir program, data;
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("Pic/学生")));
    putBytes(data.filePath(QStringLiteral("Pic/学生/照片框.JPG")), "jpeg");
    const QStringList bases{program.path(), data.path()};
    const QString found = data.filePath(QStringLiteral("Pic/学生/照片框.JPG"));
    // The drive and leading folders are dropped, and "pic" and ".jpg" still match the on-disk
    // "Pic" and ".JPG" in the second base folder.
    EXPECT_EQ(LayoutPaths::resolve(QStringLiteral("C:\\vek2000\\pic\\学生\\照片框.jpg"), bases), found);
    EXPECT_EQ(LayoutPaths::resolve(QStringLiteral("pic\\学生\\照片框.jpg"), bases), found);
    // A picture found under neither base gives an empty path.
    EXPECT_EQ(LayoutPaths::resolve(QStringLiteral("C:\\vek2000\\pic\\校徽.bmp"), bases), QString());

    // A file below a base is stored relative to it with forward slashes and the on-disk case.
    EXPECT_EQ(LayoutPaths::toStored(found, bases), "Pic/学生/照片框.JPG");
    // The path is built without a separator, so it names a sibling folder whose name merely starts
    // like the base; it is kept whole.
    const QString beside = data.path() + QStringLiteral("x/logo.bmp"); // a folder whose name only begins alike
    EXPECT_EQ(LayoutPaths::toStored(beside, bases), beside);
}
