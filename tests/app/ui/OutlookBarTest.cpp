/*
 * Checks the outlook bar's buttons after an admin login. Labels must keep their contrast in all
 * three styles, both hovered and not. Icons must follow the kind registry unless a picture was
 * chosen from the button icon menu. labelContrast measures a grab of the button as drawn, and
 * imageOf compares icons pixel by pixel at 32 by 32.
 */
#include "MainWindowFixture.h"

#include "app/ui/ResourceOpener.h"
#include "catalog/ui/OutlookBar.h"
#include "catalog/ui/ResourcePictures.h"
#include "catalog/ui/ResourceTreeView.h"

#include <QHash>
#include <QImage>
#include <QMenu>
#include <QToolButton>

using namespace vek;

namespace {

// The outlook bar of the logged-in main window.
class OutlookBarTest : public test::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        main->show();
        ASSERT_TRUE(openAs("admin", "admin"));
        // Each test starts from style 0.
        main->setStyleIndex(0);
    }
    OutlookBar *bar() { return main->shell().treeView()->outlookBar(); }
    QToolButton *button(const QString &title)
    {
        for (QToolButton *b : bar()->buttons()) {
            if (b->property("title").toString() == title)
                return b;
        }
        return nullptr;
    }
};

QImage imageOf(const QIcon &icon)
{
    // Converting to ARGB32 lets QImage equality compare pixels in the same format, whatever the
    // pixmap's native format.
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

double luminance(QRgb c)
{
    // Uses the BT.601 luma weights, scaled to 0..1: white gives 1.0, black gives 0.0.
    return (0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c)) / 255.0;
}

// How far the label stands out as drawn: the luminance gap between the commonest colour
// of the band the label lies in (under the icon) and the colour farthest from it there.
double labelContrast(QToolButton *b)
{
    // The parent is grabbed over the button's geometry, so the drawn background is included.
    const QImage img = b->parentWidget()->grab(b->geometry()).toImage();
    // The band starts at half the image height plus half the icon height, and 2 pixels are left
    // out at the sides and bottom. For a 64-pixel-high grab with a 32-pixel icon, rows 48 to 61
    // are counted.
    const int top = img.height() / 2 + b->iconSize().height() / 2;
    QHash<QRgb, int> counts;
    for (int y = top; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x)
            ++counts[img.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The strictly greater test keeps the first colour found on a tie, in the hash's iteration
        // order.
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double gap = 0;
    // The gap is the largest luminance distance from the background: white text on black gives
    // 1.0, against the 0.4 required.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        gap = std::max(gap, std::abs(luminance(it.key()) - luminance(background)));
    return gap;
}

} // namespace

TEST_F(OutlookBarTest, LabelsStayReadableUnderTheMouseInEveryStyle)
{
    for (int style : {0, 1, 2}) {
        main->setStyleIndex(style);
        QToolButton *b = button(QStringLiteral("学生档案"));
        ASSERT_NE(b, nullptr);
        // WA_UnderMouse is set directly to draw the hover state without moving the mouse, then
        // cleared so the next style starts unhovered.
        b->setAttribute(Qt::WA_UnderMouse, false);
        EXPECT_GT(labelContrast(b), 0.4) << "style " << style;
        b->setAttribute(Qt::WA_UnderMouse, true);
        EXPECT_GT(labelContrast(b), 0.4) << "style " << style << ", hovered";
        b->setAttribute(Qt::WA_UnderMouse, false);
    }
}

TEST_F(OutlookBarTest, ButtonsShowTheirKindUnlessAPictureWasChosen)
{
    QToolButton *grid = button(QStringLiteral("学生档案"));
    QToolButton *web = button(QStringLiteral("学校网站"));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(web, nullptr);
    const QImage folder = imageOf(OutlookPictureIcon(0));
    EXPECT_NE(imageOf(grid->icon()), folder);
    EXPECT_NE(imageOf(web->icon()), folder);
    EXPECT_NE(imageOf(web->icon()), imageOf(grid->icon()));
    ResourceKinds &kinds = main->shell().opener().kinds();
    OutlookButton asGrid;
    asGrid.kind = ResourceKind::Grid;
    EXPECT_EQ(imageOf(grid->icon()), imageOf(kinds.icon(asGrid))) << "the registry's icon for grids";

    // A picture chosen from the icon menu wins over the kind's, also after a rebuild.
    bar()->setIconTarget(web);
    // setIconTarget picks the button that the icon menu's choice applies to. The button is looked
    // up again after the refresh rebuilds the bar.
    bar()->buttonIconMenu()->actions().at(5)->trigger();
    main->action("actRefreshTree")->trigger();
    main->setStyleIndex(0);
    ASSERT_NE(button(QStringLiteral("学校网站")), nullptr);
    EXPECT_EQ(imageOf(button(QStringLiteral("学校网站"))->icon()), imageOf(OutlookPictureIcon(5)));
}
