/*
 * Covers library files on disk: the naming rule, creating with CreateLibrary, opening with
 * OpenLibraryFile, the caption, and closing. Each test uses its own QTemporaryDir, a TDModule
 * connection and a ScriptedPrompter. The prompter's recorded caption, text and icon are the
 * observable result, together with the files left in the folder. CreateLibrary returns the final
 * path on success and an empty string on failure. It also takes an optional step run on the
 * connection during the build, which the tests use to fail part-way or to let another writer take
 * the name.
 */
#include "catalog/Catalog.h"
#include "catalog/LibraryFile.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/TDModule.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vek;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened, so a missing file never equals the
    // expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(LibraryFile, NameRule)
{
    // The rule appends ".vek" unless the name already ends in it, in any letter case: "lib.VEK" is
    // kept, "a.txt" becomes "a.txt.vek" and "a.vek.bak" becomes "a.vek.bak.vek". A ".vek" in a
    // folder name does not count.
    const struct {
        const char *chosen, *result;
    } cases[] = {{"/d/lib", "/d/lib.vek"},       {"/d/lib.VEK", "/d/lib.VEK"}, {"/d/a.txt", "/d/a.txt.vek"},
                 {"/d/lib.vek", "/d/lib.vek"},   {"/d.vek/lib", "/d.vek/lib.vek"}, {"/d/a.vek.bak", "/d/a.vek.bak.vek"}};
    for (const auto &c : cases)
        EXPECT_EQ(LibraryFileName(c.chosen), c.result) << c.chosen;
}

TEST(LibraryFile, CreateMakesAUsableLibraryAndSaysSo)
{
    QTemporaryDir dir;
    TDModule db;
    ScriptedPrompter prompter;
    // A name without an extension gets ".vek", and success is reported by a single information
    // prompt.
    const QString path = CreateLibrary(db, QDir(dir.path()).filePath("school"), prompter);
    EXPECT_EQ(path, QDir(dir.path()).filePath("school.vek"));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].caption, "系统提示");
    EXPECT_EQ(prompter.shown()[0].text, "资源库文件创建完成，欢迎使用!");
    EXPECT_EQ(prompter.shown()[0].icon, Prompter::Icon::Information);
    // Connected and open at once, without a login.
    EXPECT_TRUE(db.isOpen());
    EXPECT_FALSE(CatalogAbsent(db));
    // The new library already holds an admin user row.
    EXPECT_EQ(Query::scalar(db, "SELECT uid FROM usys_Users").toString(), "admin");
}

TEST(LibraryFile, CreateOverAnExistingFileLeavesItUntouched)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("old.vek");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    TDModule db;
    ScriptedPrompter prompter;
    // "old" names "old.vek", which already exists, so the result is empty, one error prompt
    // appears and the file's content is untouched.
    EXPECT_TRUE(CreateLibrary(db, QDir(dir.path()).filePath("old"), prompter).isEmpty());
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].caption, "错误");
    EXPECT_EQ(prompter.shown()[0].text, "数据文件已经存在!");
    EXPECT_EQ(readAll(path), "precious");
}

// A library is built under a temporary name and gets its own only when complete: a
// failure leaves the folder as it was, and a file that appeared meanwhile is kept.
TEST(LibraryFile, CreateLeavesNothingHalfMade)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("school.vek");
    // Hidden and system files are listed too, so a leftover temporary file of any kind would show.
    auto entries = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); };
    TDModule db;
    ScriptedPrompter prompter;
    QString seen;
    // The build step sees the temporary target, checks that the final name is still absent, then
    // throws. The thrown text follows the failure message after a newline.
    const QString made = CreateLibrary(db, path, prompter, [&](TDModule &building) {
        seen = building.target();
        EXPECT_FALSE(QFile::exists(path)) << "not under its name while it is built";
        throw DbError("half-way");
    });
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(QFileInfo(seen).absolutePath(), QFileInfo(path).absolutePath()) << "built in the same folder";
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, "数据文件创建失败!\nhalf-way");
    EXPECT_EQ(entries(), QStringList{}) << "the temporary file is gone";
    EXPECT_FALSE(db.isOpen());

    // Another program takes the name while the library is built: its file stays.
    prompter.clear();
    // The step writes a file under the final name mid-build; creation then fails and leaves that
    // file as the only entry.
    EXPECT_TRUE(CreateLibrary(db, path, prompter, [&](TDModule &) {
                    QFile f(path);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write("theirs");
                }).isEmpty());
    EXPECT_EQ(readAll(path), "theirs");
    EXPECT_EQ(entries(), QStringList{"school.vek"});
    // Removing the intruder's file lets the third create take the name.
    ASSERT_TRUE(QFile::remove(path));

    prompter.clear();
    // With no build step the create succeeds, only the final file remains, and the connection
    // points at it by absolute path.
    EXPECT_EQ(CreateLibrary(db, path, prompter), path);
    EXPECT_EQ(entries(), QStringList{"school.vek"});
    EXPECT_EQ(db.target(), QFileInfo(path).absoluteFilePath()) << "connected to the library under its name";
    EXPECT_FALSE(CatalogAbsent(db));
}

TEST(LibraryFile, CreateInAFolderThatCannotBeWrittenFails)
{
    TDModule db;
    ScriptedPrompter prompter;
    // A path whose parent folders do not exist cannot be written.
    EXPECT_TRUE(CreateLibrary(db, "/nonexistent-folder/x/lib", prompter).isEmpty());
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.shown()[0].text.startsWith("数据文件创建失败!"));
    EXPECT_EQ(prompter.shown()[0].icon, Prompter::Icon::Error);
    EXPECT_FALSE(db.isOpen());
}

TEST(LibraryFile, OpenReportsFailureForAFileThatIsNoLibrary)
{
    QTemporaryDir dir;
    // Three refusals: a SQLite file without catalog tables, 2048 bytes that are no database, and a
    // path that does not exist. Each gives the same prompt and leaves the connection closed.
    const QString plain = QDir(dir.path()).filePath("plain.vek");
    {
        TDModule db;
        db.createSqliteFile(plain);
        Query::run(db, "CREATE TABLE other (x integer)");
    }
    const QString text = QDir(dir.path()).filePath("text.vek");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'z'));
    }
    for (const QString &path : {plain, text, QDir(dir.path()).filePath("missing.vek")}) {
        TDModule db;
        ScriptedPrompter prompter;
        EXPECT_FALSE(OpenLibraryFile(db, path, prompter)) << path.toStdString();
        ASSERT_EQ(prompter.shown().size(), 1);
        EXPECT_EQ(prompter.shown()[0].text, "打开资源库文件失败!");
        EXPECT_EQ(prompter.shown()[0].caption, "系统提示");
        EXPECT_FALSE(db.isOpen());
    }
    // A failed open of a missing path must not leave a file behind.
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("missing.vek")));
}

TEST(LibraryFile, OpenAndCaption)
{
    QTemporaryDir dir;
    QString path;
    {
        TDModule db;
        ScriptedPrompter p;
        // The upper-case extension is kept, so the caption's fallback is the base name "Grade7"
        // without it.
        path = CreateLibrary(db, QDir(dir.path()).filePath("Grade7.VEK"), p);
        ASSERT_FALSE(path.isEmpty());
    }
    TDModule db;
    ScriptedPrompter prompter;
    ASSERT_TRUE(OpenLibraryFile(db, path, prompter));
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(LibraryCaption(db, path), DefaultAppTitle()) << "no stored title: the default";
    WriteAppTitle(db, "");
    EXPECT_EQ(LibraryCaption(db, path), "Grade7") << "a blank title: the file's name";
    WriteAppTitle(db, "七年级");
    EXPECT_EQ(LibraryCaption(db, path), "七年级");

    // Closing leaves the connection shut.
    CloseLibrary(db);
    EXPECT_FALSE(db.isOpen());
}
