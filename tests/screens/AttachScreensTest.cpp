/*
 * Renders the pictures stored with 学生档案: photo cells in a grid, one photo in a TfrmPicture window,
 * and the photo on the 学生卡片 form. The library is opened directly as a SQLite file and the user is
 * set to admin at level 0 by hand, so no main window or login is involved. The grid and the
 * picture window sit in their own blocks, so each is destroyed before the form is built.
 */
#include "form/ui/TfrmMdiChildNew.h"
#include "grid/ui/TfrmDBGrid.h"
#include "grid/ui/TfrmPicture.h"
#include "platform/Query.h"
#include "ScreenShots.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>

using namespace vek;
using vek::test::render;


// Photos and attachments of 学生档案: picture cells, the picture window, the card's photo.
TEST(Screens, PicturesAndAttachments)
{
    test::DemoFixture f;
    f.db.openSqliteFile(f.libraryPath());
    f.ctx->user.name = "admin";
    f.ctx->user.level = 0;
    {
        TfrmDBGrid grid(*f.ctx, test::resourceOf(f, QStringLiteral("学生档案")));
        // The grid lives on the stack, so delete-on-close is turned off for it.
        grid.setAttribute(Qt::WA_DeleteOnClose, false);
        grid.open();
        grid.session().waitLoaded();
        grid.resize(1100, 420);
        // Rows tall enough to see the photos in their cells.
        grid.table()->verticalHeader()->setDefaultSectionSize(56);
        const int photo = grid.session().model().columnOf(QStringLiteral("照片"));
        // A row height of 56 and a column width of 48 give each photo cell room to draw, and
        // scrollTo brings the photo column into view.
        grid.table()->setColumnWidth(photo, 48);
        grid.table()->scrollTo(grid.session().model().index(0, photo));
        render(grid, "grid-pictures");
    }
    {
        ScriptedPrompter prompter;
        QImage image;
        // The photo bytes of record 2026001 are read straight from the table, with each identifier
        // quoted by the dialect, and they must decode as an image.
        ASSERT_TRUE(image.loadFromData(
            Query::scalar(f.db, "SELECT " + f.db.dialect().quoteIdent("照片") + " FROM " + f.db.dialect().quoteIdent("学生档案")
                                    + " WHERE " + f.db.dialect().quoteIdent("编号") + " = '2026001'")
                .toByteArray()));
        TfrmPicture window(prompter, image, QStringLiteral("照片"));
        window.setWindowState(Qt::WindowNoState);
        window.resize(900, 640);
        render(window, "picture-window");
    }
    TfrmMdiChildNew form(*f.ctx, FormResource::read(f.db, test::resourceOf(f, QStringLiteral("学生卡片"))));
    form.open();
    form.session().grid().waitLoaded();
    auto *photo = qobject_cast<QLabel *>(form.control(QStringLiteral("照片")));
    ASSERT_NE(photo, nullptr);
    ASSERT_FALSE(photo->pixmap().isNull());
    // The page that holds the photo.
    for (int i = 0; i < form.pages()->count(); ++i) {
        if (form.pages()->widget(i)->isAncestorOf(photo))
            form.pages()->setCurrentIndex(i);
    }
    form.resize(900, 820);
    form.show();
    // Lets the shown form lay itself out before the scroll area is asked to bring the photo into
    // view.
    QCoreApplication::processEvents();
    // The page scrolls to the photo, as a user would.
    for (QWidget *w = photo->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(photo);
            break;
        }
    }
    render(form, "form-student-photo");
    form.reject();
}
