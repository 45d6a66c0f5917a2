/*
 * Renders the 学生卡片 form at record 2 with its detail rows, then the relation editor between 学生卡片
 * and 学生档案. The library is opened directly and the user is set by hand, as no main window is used.
 */
#include "app/CurrentResource.h"
#include "app/GridHandOver.h"
#include "detail/ui/DetailArea.h"
#include "detail/ui/TfrmRelation.h"
#include "form/ui/TfrmMdiChildNew.h"
#include "platform/Query.h"
#include "ScreenShots.h"

#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace vek;
using vek::test::render;

// The student's card with the scores below it, and the link editor that put them there.
TEST(Screens, DetailPages)
{
    test::DemoFixture f;
    f.db.openSqliteFile(f.libraryPath());
    f.ctx->user.name = "admin";
    f.ctx->user.level = 0;
    // The resource id is looked up by its title, which is bound as a query parameter.
    const int id = Query::scalar(f.db, "SELECT id FROM usys_system WHERE AppTitle = :HostTitle",
                                 {{":HostTitle", QStringLiteral("学生卡片")}})
                       .toInt();
    TfrmMdiChildNew form(*f.ctx, FormResource::read(f.db, GridResourceFor(LoadCurrentResource(*f.ctx, id), false)));
    form.open();
    form.session().grid().waitLoaded();
    form.resize(900, 760);
    form.moveTo(2);
    // QTRY_VERIFY keeps processing events until the detail area has caught up with the move to
    // record 2.
    QTRY_VERIFY(!form.detailArea()->followPending());
    // The first detail page must have rows, or the picture would show an empty table.
    ASSERT_GT(form.detailArea()->details().page(0).model()->rowCount(), 0);
    render(form, "form-student-detail");
    form.reject();

    TfrmRelation editor(*f.ctx, id, QStringLiteral("学生卡片"), QStringLiteral("学生档案"));
    render(editor, "relation");
}
