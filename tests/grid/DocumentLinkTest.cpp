/*
 * Checks DocumentTarget, which turns the text of a grid cell into a link. Web addresses, ftp
 * addresses and mailto links come back as written. A bare www host gains http and a bare e-mail
 * address gains mailto, after its surrounding blanks are trimmed. Stored Windows-style paths are
 * matched against the given base folders without regard to letter case. A path that finds no file,
 * one that climbs above the base, and an empty cell all yield an invalid URL.
 */
#include "grid/DocumentLink.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vek;

TEST(DocumentLink, AddressesStandAndStoredPathsFindTheirFile)
{
    // One real file, Docs/Plan.doc, is created under a temporary base folder so the path cases
    // have something to resolve to. The two path cases that succeed must both end on this file's
    // local URL.
    QTemporaryDir base;
    ASSERT_TRUE(QDir(base.path()).mkpath("Docs"));
    const QString plan = QDir(base.path()).filePath("Docs/Plan.doc");
    QFile file(plan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QStringList bases{base.path()};

    struct Case {
        const char *cell;
        QString expected; // empty: no target
    };
    const Case cases[] = {
        {"https://www.example.edu.cn/a?b=1", "https://www.example.edu.cn/a?b=1"},
        {"http://example.cn", "http://example.cn"},
        {"www.example.cn/x", "http://www.example.cn/x"},
        {"ftp://files.example.cn/x.zip", "ftp://files.example.cn/x.zip"},
        {"  teacher@example.cn ", "mailto:teacher@example.cn"},
        {"mailto:a@example.cn", "mailto:a@example.cn"},
        {"docs\\plan.doc", QUrl::fromLocalFile(plan).toString()},          // Windows separators, any case
        {"C:\\vek\\Docs\\PLAN.DOC", QUrl::fromLocalFile(plan).toString()}, // drive and folders of the old machine
        {"docs\\missing.doc", {}},
        {"..\\..\\etc\\passwd", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        const QUrl url = DocumentTarget(QString::fromUtf8(c.cell), bases);
        // An empty expectation only demands an invalid result, and any URL produced instead is
        // printed next to the cell text.
        if (c.expected.isEmpty())
            EXPECT_FALSE(url.isValid()) << c.cell << " -> " << url.toString().toStdString();
        else
            EXPECT_EQ(url.toString(), c.expected) << c.cell;
    }
}
