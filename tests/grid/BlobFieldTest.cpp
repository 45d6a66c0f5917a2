/*
 * Tests binary columns, from the plain helpers up to a live table. BlobField::of decides how a
 * binary column is used from its name and a companion extension column. BlobCellText and
 * ExtensionWithDot give what a cell shows, and AttachmentFiles writes bytes to separate files
 * inside its own folder. The BlobRecordTest fixture creates t_card on each engine, with one row
 * holding a photo and a document and one row holding neither, and opens it in a RecordSet. The
 * tests then act through RecordSet, BlobEditor and the copy helpers, and compare the results with
 * what Query reads straight from the table.
 */
#include "support/TestSupport.h"

#include "grid/AttachmentFiles.h"
#include "grid/BlobEditor.h"
#include "grid/BlobField.h"
#include "grid/CopyRecord.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"
#include "platform/VekError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace vek;

namespace {

// Each byte is seed plus seven times its index, wrapping within char, so the output repeats for a
// given seed and size. For example, seed 'a' at index 2 gives 'a' + 14, which is 'o'. Different
// seeds give different contents of the same size.
QByteArray sampleBytes(char seed, int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i * 7);
    return b;
}

QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

// Names are matched without case: "fj" finds "Fj" and its companion "fjKZM". The blob 照片 has no
// such companion and is a picture. A text column, or a name absent from the list, is not binary.
TEST(BlobFieldUse, CompanionColumnDecidesAttachmentOrPicture)
{
    auto col = [](const char *name, ColumnInfo::Kind kind) {
        ColumnInfo c;
        c.name = QString::fromUtf8(name);
        c.kind = kind;
        return c;
    };
    const ColumnList cols{col("xm", ColumnInfo::Kind::Text), col("照片", ColumnInfo::Kind::Blob),
                          col("Fj", ColumnInfo::Kind::Blob), col("fjKZM", ColumnInfo::Kind::Text),
                          col("kzmc", ColumnInfo::Kind::Text)};
    EXPECT_TRUE(BlobField::of(cols, QStringLiteral("照片")).isPicture());
    const BlobField fj = BlobField::of(cols, QStringLiteral("fj"));
    EXPECT_TRUE(fj.isAttachment());
    EXPECT_EQ(fj.field, QStringLiteral("Fj"));
    EXPECT_EQ(fj.extensionColumn, QStringLiteral("fjKZM"));
    EXPECT_FALSE(BlobField::of(cols, QStringLiteral("xm")).isBinary());
    EXPECT_FALSE(BlobField::of(cols, QStringLiteral("missing")).isBinary());
}

TEST(BlobFieldUse, CellTextsAndPictureExtensions)
{
    BlobField att;
    att.use = BlobField::Use::Attachment;
    att.field = QStringLiteral("fj");
    att.extensionColumn = QStringLiteral("fjkzm");
    BlobField pic;
    pic.use = BlobField::Use::Picture;
    // An empty expected text means the cell draws a picture instead of text. The attachment cases
    // expect image extensions matched without case, and expect .bmp to draw even with no content.
    struct Case {
        const BlobField *f;
        QString ext;
        bool content;
        QString text; // empty: the picture is drawn
    } cases[] = {
        {&att, ".doc", true, "包含附件:(.doc)"},
        {&att, ".doc", false, "无附件"},
        {&att, "", true, "包含附件:"},
        {&att, ".JpG", true, ""},
        {&att, ".jpeg", true, ""},
        {&att, ".Jpge", true, ""},
        {&att, ".bmp", false, ""},
        {&pic, "", true, ""},
        {&pic, "", false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BlobCellText(*c.f, c.ext, c.content), c.text) << c.ext.toStdString();
    // Only the last suffix counts, so book.tar.gz gives ".gz". A name with no dot gives an empty
    // string.
    EXPECT_EQ(ExtensionWithDot(QStringLiteral("/a/book.tar.gz")), QStringLiteral(".gz"));
    EXPECT_EQ(ExtensionWithDot(QStringLiteral("/a/README")), QString());
}

TEST(AttachmentFilesTest, NamesAreUniqueAndStoredExtensionsCannotLeaveTheFolder)
{
    QTemporaryDir base;
    AttachmentFiles files(base.path());
    const QString folder = files.folder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(base.path()));
    // The new folder must not be readable by group or others.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    const QByteArray bytes = sampleBytes('a', 100);
    const QString a = files.write(QStringLiteral("tmp"), bytes, QStringLiteral(".doc"));
    const QString b = files.write(QStringLiteral("tmp"), bytes, QStringLiteral(".doc"));
    // Two writes with the same prefix and extension must go to different files.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(QStringLiteral(".doc")));
    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), bytes);

    // Extensions that contain a separator, a parent step or a line end, or that are empty, must
    // still produce a file directly inside the folder. canonicalPath resolves any "..", so the
    // comparison is made against the folder's resolved path.
    for (const QString &hostile : {QStringLiteral("/../../x"), QStringLiteral("../x.doc"), QStringLiteral(".do/c"),
                                  QStringLiteral(".doc\n"), QString()}) {
        const QString path = files.write(QStringLiteral("t"), bytes, hostile);
        ASSERT_FALSE(path.isEmpty()) << hostile.toStdString();
        EXPECT_EQ(QFileInfo(path).canonicalPath(), QFileInfo(folder).canonicalFilePath()) << hostile.toStdString();
    }
    // A refused extension falls back to the fourth argument when one is given, otherwise to
    // ".bin".
    EXPECT_TRUE(files.write(QStringLiteral("t"), bytes, QStringLiteral("/../../x")).endsWith(QStringLiteral(".bin")));
    EXPECT_TRUE(files.write(QStringLiteral("t"), bytes, QStringLiteral("/../../x"), QStringLiteral(".doc"))
                    .endsWith(QStringLiteral(".doc")));
    // Nothing escaped into the base folder under the name "x".
    EXPECT_FALSE(QFile::exists(QDir(base.path()).filePath(QStringLiteral("x"))));
}

// Binary columns on a real table: pages carry their size, the bytes are read by key,
// files go into records and come out byte for byte.
class BlobRecordTest : public vek::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When this engine is not available the test is skipped, so no table is made.
        if (IsSkipped())
            return;
        // Postgres has no blob type, so bytea is used there.
        const QString blob = db().engine() == Engine::Postgres ? QStringLiteral("bytea") : QStringLiteral("blob");
        Query::run(db(), "CREATE TABLE t_card (id " + db().dialect().identityPrimaryKey()
                             + ", xm varchar(20), zp " + blob + ", fj " + blob + ", fjkzm varchar(20))");
        // The first row gets id 1 and holds both binaries with ".doc". The second gets id 2 and
        // leaves zp, fj and fjkzm NULL.
        Query::run(db(), "INSERT INTO t_card (xm, zp, fj, fjkzm) VALUES ('a', :z, :f, '.doc')",
                   {{":z", m_photo}, {":f", m_doc}});
        Query::run(db(), "INSERT INTO t_card (xm) VALUES ('b')");
        m_rs = std::make_unique<RecordSet>(db());
        // Ordered by id, so row 0 is id 1 and row 1 is id 2, as the tests below assume.
        m_rs->open(QStringLiteral("t_card"), {}, {}, {}, QStringLiteral("id"));
    }

    // Reads a column straight from the table, bypassing the RecordSet, to see what a post actually
    // saved.
    QByteArray stored(const char *column, int id)
    {
        return Query::scalar(db(), QStringLiteral("SELECT %1 FROM t_card WHERE id = :i").arg(QLatin1String(column)),
                             {{":i", id}})
            .toByteArray();
    }

    const QByteArray m_photo = sampleBytes('p', 3000);
    const QByteArray m_doc = sampleBytes('d', 5000);
    std::unique_ptr<RecordSet> m_rs;
    ScriptedPrompter m_prompter;
};

TEST_P(BlobRecordTest, PagesCarryTheSizeAndBytesAreReadByKey)
{
    // The statement every page read names its columns with: binary ones only by size.
    const QString select = m_rs->selectList();
    // The pattern matches zp or fj listed bare or quoted, between commas or at either end. They
    // may appear only inside length().
    EXPECT_FALSE(select.contains(QRegularExpression(QStringLiteral("(^|, )\"?(zp|fj)\"?(,|$)")))) << select.toStdString();
    EXPECT_TRUE(select.contains(QStringLiteral("length("))) << select.toStdString();

    const int zp = m_rs->columnIndex(QStringLiteral("zp"));
    // A page cell holds a size marker, not the bytes. hasBytes tells a stored value from the NULL
    // in row 1.
    const QVariant &cell = m_rs->cellAt(0, zp);
    EXPECT_NE(cell.typeId(), QMetaType::QByteArray);
    EXPECT_TRUE(RecordSet::hasBytes(cell));
    EXPECT_FALSE(RecordSet::hasBytes(m_rs->cellAt(1, zp)));
    // bytesAt fetches one row's bytes by key, and a NULL column gives an empty array. bytes reads
    // the current record, which is row 0 here.
    EXPECT_EQ(m_rs->bytesAt(0, QStringLiteral("zp")), m_photo);
    EXPECT_EQ(m_rs->bytesAt(1, QStringLiteral("zp")), QByteArray());
    EXPECT_EQ(m_rs->bytes(QStringLiteral("fj")), m_doc);

    // An edit of another column leaves the bytes as they are.
    m_rs->edit();
    m_rs->setValue(QStringLiteral("xm"), QStringLiteral("a2"));
    EXPECT_EQ(m_rs->bytes(QStringLiteral("zp")), m_photo);
    m_rs->post();
    EXPECT_EQ(stored("zp", 1), m_photo);
    EXPECT_EQ(stored("fj", 1), m_doc);
}

TEST_P(BlobRecordTest, FilesGoInByteForByteWithTheirExtensionAndClearEmptiesBoth)
{
    QTemporaryDir dir;
    const QByteArray book = sampleBytes('x', 4096);
    const QString path = writeFile(dir.path(), QStringLiteral("成绩.xls"), book);
    const BlobField fj = BlobField::of(m_rs->columns(), QStringLiteral("fj"));
    const BlobField zp = BlobField::of(m_rs->columns(), QStringLiteral("zp"));
    BlobEditor editor(*m_rs, m_prompter);

    m_rs->seek(1);
    ASSERT_TRUE(editor.storeFile(fj, path));
    // storeFile leaves the record in Edit, and nothing reaches the table until post.
    EXPECT_EQ(m_rs->state(), RecordSet::State::Edit);
    m_rs->post();
    EXPECT_EQ(stored("fj", 2), book);
    // The extension column receives the file's last suffix with its dot.
    EXPECT_EQ(Query::scalar(db(), "SELECT fjkzm FROM t_card WHERE id = 2").toString(), QStringLiteral(".xls"));

    m_rs->seek(0);
    // Clearing the attachment also clears its extension column, as the NULL fjkzm after the post
    // shows.
    ASSERT_TRUE(editor.clear(fj));
    ASSERT_TRUE(editor.clear(zp));
    m_rs->post();
    EXPECT_TRUE(Query::scalar(db(), "SELECT fj FROM t_card WHERE id = 1").isNull());
    EXPECT_TRUE(Query::scalar(db(), "SELECT fjkzm FROM t_card WHERE id = 1").isNull());
    EXPECT_TRUE(Query::scalar(db(), "SELECT zp FROM t_card WHERE id = 1").isNull());
    EXPECT_FALSE(RecordSet::hasBytes(m_rs->value(QStringLiteral("fj"))));

    // A file that cannot be read is told and changes nothing.
    EXPECT_FALSE(editor.storeFile(zp, dir.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_EQ(m_rs->state(), RecordSet::State::Browse);
    // The unreadable file produces exactly one prompt.
    EXPECT_EQ(m_prompter.shown().size(), 1);
}

TEST_P(BlobRecordTest, UnchangedPicturesAreNotWrittenBack)
{
    BlobEditor editor(*m_rs, m_prompter);
    // Identical bytes while browsing start no edit and report no change.
    EXPECT_FALSE(editor.writeBackIfChanged(QStringLiteral("zp"), m_photo));
    EXPECT_EQ(m_rs->state(), RecordSet::State::Browse);
    // In an edit of other columns, the same bytes leave the column out of the save.
    m_rs->edit();
    m_rs->setValue(QStringLiteral("xm"), QStringLiteral("a3"));
    // During an edit, identical bytes return false and zp stays out of the update.
    EXPECT_FALSE(editor.writeBackIfChanged(QStringLiteral("zp"), m_photo));
    // Someone else replaces the photo meanwhile: this save must not put the old one back.
    const QByteArray theirs = sampleBytes('q', 3000); // the same size
    Query::run(db(), "UPDATE t_card SET zp = :z WHERE id = 1", {{":z", theirs}});
    // The first post refuses with RecordConflict. The second is expected to save xm without
    // putting the old photo back.
    EXPECT_THROW(m_rs->post(), RecordConflict);
    m_rs->post();
    EXPECT_EQ(stored("zp", 1), theirs);

    const QByteArray changed = sampleBytes('r', 10);
    // Different bytes return true and are written by the next post.
    EXPECT_TRUE(editor.writeBackIfChanged(QStringLiteral("zp"), changed));
    m_rs->post();
    EXPECT_EQ(stored("zp", 1), changed);
}

TEST_P(BlobRecordTest, CopiesTakeTheBytesAndLargeFilesAskFirst)
{
    // The copy is taken from the current record, row 0, which holds both binaries, and applied to
    // a new insert.
    const QVariantMap copy = RememberForCopy(*m_rs, {});
    m_rs->insert();
    ApplyCopy(*m_rs, copy);
    m_rs->post();
    const int id = Query::scalar(db(), "SELECT max(id) FROM t_card").toInt();
    EXPECT_EQ(stored("zp", id), m_photo);
    EXPECT_EQ(stored("fj", id), m_doc);

    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.avi"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the threshold is enough to trigger the question.
    ASSERT_TRUE(f.resize(BlobEditor::kAskAboveBytes + 1)); // sparse: no 50 MB written
    f.close();
    BlobEditor editor(*m_rs, m_prompter);
    // Answering No stores nothing and leaves the record browsing.
    m_prompter.answerNext(Prompter::Answer::No);
    EXPECT_FALSE(editor.storeFile(BlobField::of(m_rs->columns(), QStringLiteral("fj")), big));
    EXPECT_EQ(m_rs->state(), RecordSet::State::Browse);
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(m_prompter.shown().first().buttons, Prompter::Buttons::YesNoNoFirst);
}

// Runs each test of the fixture once on each engine.
VEK_BOTH_ENGINES(BlobRecordTest);
