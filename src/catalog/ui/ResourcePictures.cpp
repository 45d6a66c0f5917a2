/*
 * Produces the icons for resource pictures. Tree picture numbers below Picture::FirstFilePicture
 * are drawn in code at 16 and 32 pixels and cached per number for the rest of the process. Numbers
 * from FirstFilePicture up index a caller-supplied list of file paths and take the platform's icon
 * for that file, falling back to the style's generic file icon. Outlook picture numbers map
 * through a fixed table to the current style's standard icons.
 */
#include "ResourcePictures.h"

#include "catalog/ResourceTree.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace vek {

namespace {

// Design grid in pixels. drawTreePicture draws in these units, and TreePictureIcon builds every
// drawn icon at this size and at twice this size.
constexpr int kSize = 16;

// The square pixmap starts transparent, so any area a picture leaves unpainted stays see-through
// in the icon.
QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// The tab is drawn first in a darker shade. The body starts at y 5, so it overlaps the tab's
// bottom row and the two shapes join.
void drawFolder(QPainter &p, const QColor &c)
{
    p.setBrush(c.darker(115));
    p.drawRect(1, 3, 6, 3);
    p.setBrush(c);
    p.drawRect(1, 5, 14, 9);
}

void drawSheet(QPainter &p)
{
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 12, 14);
}

// Simple drawn pictures, so that no image files are needed; drawn on a 16-pixel grid
// and scaled for larger sizes.
QPixmap drawTreePicture(int picture, int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    // Maps the 16-unit grid onto the requested size. For size 32 the factor is 2, so the folder
    // body rect (1, 5, 14, 9) covers pixels 2 to 30 across.
    p.scale(qreal(size) / kSize, qreal(size) / kSize);
    // Antialiasing is off so rectangles and lines stay crisp at small sizes. Only the Web globe
    // turns it back on, for its ellipses.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(60, 60, 60));
    switch (picture) {
    case Picture::Directory:
    case Picture::DirectoryAlt:
        drawFolder(p, QColor(240, 200, 80));
        break;
    case Picture::DataForm: // a form: a sheet with fields
        drawSheet(p);
        p.setBrush(QColor(90, 140, 220));
        // Draws three field bars, each 2 units tall, centred on y 4, 8 and 12.
        for (int y : {4, 8, 12})
            p.drawRect(6, y - 1, 6, 2);
        break;
    case Picture::Module: // a cube
        p.setBrush(QColor(120, 190, 120));
        p.drawRect(2, 5, 9, 9);
        p.setBrush(QColor(160, 220, 160));
        p.drawPolygon(QPolygon({QPoint(2, 5), QPoint(5, 2), QPoint(14, 2), QPoint(11, 5)}));
        break;
    case Picture::Grid: // a table
        p.setBrush(Qt::white);
        p.drawRect(1, 2, 14, 12);
        p.drawLine(1, 6, 15, 6);
        p.drawLine(1, 10, 15, 10);
        p.drawLine(6, 2, 6, 14);
        p.drawLine(11, 2, 11, 14);
        break;
    case Picture::Statistics: // bars
        p.setBrush(QColor(220, 110, 90));
        p.drawRect(2, 8, 3, 6);
        p.drawRect(7, 4, 3, 10);
        p.drawRect(12, 10, 2, 4);
        break;
    case Picture::List: // lines with bullets
        drawSheet(p);
        for (int y : {4, 8, 12}) {
            p.drawRect(4, y - 1, 1, 1);
            p.drawLine(7, y, 12, y);
        }
        break;
    case Picture::CodeTable: // two columns
        p.setBrush(QColor(250, 240, 200));
        p.drawRect(1, 2, 14, 12);
        p.drawLine(5, 2, 5, 14);
        p.drawLine(1, 6, 15, 6);
        break;
    case Picture::Web: // a globe
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(QColor(110, 170, 235));
        p.drawEllipse(1, 1, 14, 14);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(5, 1, 6, 14);
        p.drawLine(1, 8, 15, 8);
        break;
    case Picture::FileMissing: // a sheet with a red cross
        drawSheet(p);
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(5, 5, 11, 11);
        p.drawLine(11, 5, 5, 11);
        break;
    // Any picture number without its own drawing, including unknown numbers, gets a plain sheet.
    default:
        drawSheet(p);
        break;
    }
    return pm;
}

// Indexed by outlook picture number. Some style pixmaps appear more than once, so different
// numbers can show the same icon.
const QStyle::StandardPixmap kOutlookPixmaps[kOutlookPictureCount] = {
    QStyle::SP_DirIcon,              QStyle::SP_DirOpenIcon,          QStyle::SP_FileIcon,
    QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView, QStyle::SP_ComputerIcon,
    QStyle::SP_DriveHDIcon,          QStyle::SP_DriveNetIcon,         QStyle::SP_MessageBoxInformation,
    QStyle::SP_FileDialogContentsView, QStyle::SP_DesktopIcon,        QStyle::SP_TrashIcon,
    QStyle::SP_DialogSaveButton,     QStyle::SP_DialogOpenButton,     QStyle::SP_MediaVolume,
    QStyle::SP_BrowserReload,        QStyle::SP_FileDialogInfoView,   QStyle::SP_FileDialogDetailedView,
    QStyle::SP_MessageBoxWarning,    QStyle::SP_BrowserReload,        QStyle::SP_DialogHelpButton,
    QStyle::SP_DriveCDIcon,          QStyle::SP_DriveNetIcon,         QStyle::SP_ArrowUp,
    QStyle::SP_ArrowDown,            QStyle::SP_MediaPlay,            QStyle::SP_MediaStop,
    QStyle::SP_DialogCloseButton,    QStyle::SP_DialogApplyButton,    QStyle::SP_DialogCancelButton,
    QStyle::SP_DirHomeIcon,          QStyle::SP_DialogResetButton,
};

} // namespace

QIcon TreePictureIcon(int picture, const QStringList &filePictures)
{
    // Converts the picture to an index into filePictures. For example, FirstFilePicture + 2 reads
    // filePictures[2]. A negative index means a drawn picture.
    const int file = picture - Picture::FirstFilePicture;
    if (file >= 0) {
        // An index past the list, or a file the provider gives no icon for, gets the generic file
        // icon. File icons are not cached, so each call asks QFileIconProvider again.
        if (file < filePictures.size()) {
            const QIcon icon = QFileIconProvider().icon(QFileInfo(filePictures[file]));
            if (!icon.isNull())
                return icon;
        }
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }
    // The cache is keyed only by picture number. That is enough because drawn pictures never
    // depend on filePictures. Both sizes go into one QIcon so Qt can pick the closer one when
    // painting.
    static QHash<int, QIcon> cache;
    auto it = cache.find(picture);
    if (it == cache.end()) {
        QIcon icon;
        for (int size : {kSize, 2 * kSize})
            icon.addPixmap(drawTreePicture(picture, size));
        it = cache.insert(picture, icon);
    }
    return *it;
}

QIcon OutlookPictureIcon(int picture)
{
    // Any number outside the table falls back to entry 1, SP_DirOpenIcon.
    if (picture < 0 || picture >= kOutlookPictureCount)
        picture = 1;
    return QApplication::style()->standardIcon(kOutlookPixmaps[picture]);
}

} // namespace vek
