/*
 * Creates, opens, captions and closes .vek library files on a TDModule connection, reporting each
 * outcome through a Prompter. CreateLibrary derives the path through LibraryFileName and refuses
 * an existing path before touching anything. It reaches build.finish() only after the catalog and
 * the optional fill have succeeded. OpenLibraryFile returns true only when the file opened and its
 * catalog tables are present.
 */
#include "LibraryFile.h"

#include "Catalog.h"
#include "LibraryBuild.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

#include <QFileInfo>

namespace vek {

namespace {

const QString kFileExists = QStringLiteral("数据文件已经存在!");
const QString kCreateFailed = QStringLiteral("数据文件创建失败!");
const QString kCreated = QStringLiteral("资源库文件创建完成，欢迎使用!");
const QString kOpenFailed = QStringLiteral("打开资源库文件失败!");

} // namespace

QString LibraryFileName(const QString &chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    // Only the last dot of the file name counts, so a dot in a folder name is ignored, and
    // "a.vek.txt" gives ".TXT" and becomes "a.vek.txt.vek".
    const int dot = name.lastIndexOf('.');
    const QString ext = dot >= 0 ? name.mid(dot).toUpper() : QString();
    return ext == QLatin1String(".VEK") ? chosen : chosen + QStringLiteral(".vek");
}

QString CreateLibrary(TDModule &db, const QString &chosen, Prompter &prompter,
                      const std::function<void(TDModule &)> &fill)
{
    const QString path = LibraryFileName(chosen);
    // Checked before the build starts, so an existing file is reported and left as it is.
    if (QFileInfo::exists(path)) {
        prompter.message(QStringLiteral("错误"), kFileExists, Prompter::Icon::Error);
        return {};
    }
    try {
        // A library is made whole or not at all.
        LibraryBuild build(db, path);
        CreateFullCatalog(db);
        if (fill)
            fill(db);
        build.finish();
    } catch (const DbError &e) {
        prompter.message(Prompter::systemCaption(), kCreateFailed + "\n" + e.message(), Prompter::Icon::Error);
        return {};
    }
    prompter.message(Prompter::systemCaption(), kCreated, Prompter::Icon::Information);
    return path;
}

bool OpenLibraryFile(TDModule &db, const QString &path, Prompter &prompter)
{
    // Closed first so that a failed open never leaves the previous library connected.
    db.close();
    try {
        db.openSqliteFile(path);
        // A file that opens but has no catalog tables takes the same failure path as one that will
        // not open.
        if (CatalogAbsent(db))
            throw DbError(QStringLiteral("没有系统表"));
    } catch (const DbError &) {
        db.close();
        prompter.message(Prompter::systemCaption(), kOpenFailed, Prompter::Icon::Error);
        return false;
    }
    return true;
}

QString LibraryCaption(TDModule &db, const QString &path)
{
    const QString title = ReadAppTitle(db);
    if (!title.isEmpty())
        return title;
    QString name = QFileInfo(path).fileName();
    // chop(4) drops the suffix whatever its case, matching the case-insensitive test.
    if (name.endsWith(QLatin1String(".vek"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

void CloseLibrary(TDModule &db)
{
    db.close();
}

} // namespace vek
