/*
 * Builds TfrmPicture on a plain 200 by 100 picture with a ScriptedPrompter and checks the zoomed
 * picture size, the file format written on save and the path taken when no camera is found.
 */
#include "grid/ui/CameraView.h"
#include "grid/ui/TfrmPicture.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vek;

namespace {

QImage picture()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    return image;
}

// Returns an empty array when the file cannot be opened, so a file that was never written fails
// the comparison.
QByteArray head(const QString &path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

} // namespace

TEST(TfrmPictureTest, ZoomGrowAndShrinkSizeThePicture)
{
    ScriptedPrompter prompter;
    TfrmPicture w(prompter, picture(), QStringLiteral("照片"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("照片"));
    EXPECT_EQ(w.pictureSize(), QSize(640, 480));
    EXPECT_EQ(w.zoomBox()->currentText(), QStringLiteral("100"));
    // At 50 the 200 by 100 picture becomes 100 by 50. Text that is not a number leaves the size as
    // it was.
    w.zoomTo(QStringLiteral("50"));
    EXPECT_EQ(w.pictureSize(), QSize(100, 50));
    w.zoomTo(QStringLiteral("abc"));
    EXPECT_EQ(w.pictureSize(), QSize(100, 50));
    // Each zoom step adds or removes 10 px on both sides: 100×50 becomes 110×60, and two steps
    // down give 90×40.
    w.action(QStringLiteral("btnZoomIn"))->trigger();
    EXPECT_EQ(w.pictureSize(), QSize(110, 60));
    w.action(QStringLiteral("btnZoomOut"))->trigger();
    w.action(QStringLiteral("btnZoomOut"))->trigger();
    EXPECT_EQ(w.pictureSize(), QSize(90, 40));
    EXPECT_FALSE(w.action(QStringLiteral("btnExport"))->isEnabled());
}

TEST(TfrmPictureTest, SavingWritesTheFormatTheNameSays)
{
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    TfrmPicture w(prompter, picture());
    QString target;
    w.setSaveChooser([&](const QString &, const QString &) { return target; });
    const struct {
        QString name;
        QString written;
        QByteArray magic;
    } cases[] = {
        {"a.jpg", "a.jpg", "\xFF\xD8"},
        {"b.JPEG", "b.JPEG", "\xFF\xD8"},
        {"c.bmp", "c.bmp", "BM"},
        {"d", "d.bmp", "BM"},
    };
    // The chooser returns target, so each save writes there. A name without an extension gets
    // ".bmp", and an upper-case extension is still recognised.
    for (const auto &c : cases) {
        target = dir.filePath(c.name);
        w.action(QStringLiteral("btnSave"))->trigger();
        EXPECT_EQ(head(dir.filePath(c.written), 2), c.magic) << c.name.toStdString();
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST(TfrmPictureTest, WithoutACameraItSaysSoAndStoresNothing)
{
    // The test depends on having no camera, so it is skipped on machines that have one.
    if (CameraView::cameraPresent())
        GTEST_SKIP() << "this machine has a camera";
    ScriptedPrompter prompter;
    TfrmPicture w(prompter, QImage());
    w.action(QStringLiteral("btnCamera"))->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("没有发现视频信息!"));
    EXPECT_FALSE(w.action(QStringLiteral("btnExport"))->isEnabled());
    EXPECT_EQ(w.pictureSize(), QSize(640, 480));
    // Exporting with nothing captured must not end in ExportResult and must store no bytes.
    w.exportPicture();
    EXPECT_NE(w.result(), TfrmPicture::ExportResult);
    EXPECT_TRUE(w.storedBytes().isEmpty());
}
