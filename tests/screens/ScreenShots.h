#pragma once

// Shared by the screen tests: renders windows on the demo library to build/screens.

#include "app/CurrentResource.h"
#include "app/GridHandOver.h"
#include "app/ui/ResourceShell.h"
#include "app/ui/TfrmMain.h"
#include "platform/Query.h"
#include "support/DemoFixture.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>
#include <memory>

namespace vek::test {

// Renders a window to build/screens/<name>.png and checks that it drew something.
inline void render(QWidget &w, const QString &name)
{
    w.show();
    QApplication::processEvents();
    QDir().mkpath(VEK_SCREENS_DIR);
    const QString path = QDir(VEK_SCREENS_DIR).filePath(name + ".png");
    const QPixmap shot = w.grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    const QImage img = shot.toImage();
    // A blank image has one colour: a window that drew nothing would pass otherwise.
    const QRgb first = img.pixel(img.width() / 2, img.height() / 2);
    bool varied = false;
    for (int y = 0; y < img.height() && !varied; y += 7)
        for (int x = 0; x < img.width() && !varied; x += 7)
            varied = img.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name.toStdString();
}

// The main window on the demo library, at the size of its picture.
inline std::unique_ptr<TfrmMain> mainWindow(DemoFixture &f, int width, int height)
{
    TfrmMain::Options o;
    o.autoStart = false;
    auto main = std::make_unique<TfrmMain>(*f.ctx, o);
    main->resize(width, height);
    return main;
}

// The resource titled title, as the shell hands it to a grid or a form.
inline GridResource resourceOf(DemoFixture &f, const QString &title)
{
    const int id = Query::scalar(f.db, "SELECT id FROM usys_system WHERE AppTitle = :HostTitle", {{":HostTitle", title}}).toInt();
    return GridResourceFor(LoadCurrentResource(*f.ctx, id), false);
}

inline bool logIn(TfrmMain &main, const DemoFixture &f)
{
    main.shell().setUnattendedLogin("admin", "admin");
    return main.shell().openLibraryFile(f.libraryPath());
}

} // namespace vek::test
