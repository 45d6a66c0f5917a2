/*
 * Implements the picture window and a helper that writes an image to a file. A fixed-size area
 * widget inside a scroll area holds a label that stretches the picture to fill the area;
 * setAreaSize resizes the area, the label and any camera view together, so the zoom commands only
 * work out a size. Importing or starting the camera decides where an export takes its bytes: with
 * m_importedFile set, the file is copied as it is; otherwise a camera frame is encoded as a
 * bitmap. Once m_stored is filled, the dialog ends with ExportResult. File dialogs go through the
 * chooser callbacks when they are set.
 */
#include "TfrmPicture.h"

#include "CameraView.h"

#include "platform/Prompter.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace vek {

namespace {

const QSize kDefaultArea(640, 480);

} // namespace

QString SavePictureFile(const QImage &image, const QString &path)
{
    QString target = path;
    QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty()) {
        target += QStringLiteral(".bmp");
        suffix = QStringLiteral("bmp");
    }
    // Any extension other than jpg, jpeg or jpge is written as a bitmap under its own name. For
    // example "a.png" receives BMP data, and "photo" becomes "photo.bmp".
    const QByteArray format = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
                                      || suffix == QLatin1String("jpge")
                                  ? QByteArray("JPEG")
                                  : QByteArray("BMP");
    QImageWriter writer(target, format);
    // The returned path can differ from the one passed in, because ".bmp" may have been added.
    return writer.write(image) ? target : QString();
}

TfrmPicture::TfrmPicture(Prompter &prompter, const QImage &picture, const QString &caption, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_image(picture)
{
    setObjectName(QStringLiteral("TfrmPicture"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("图片") : caption);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    auto add = [&](const char *name, const QString &text, void (TfrmPicture::*slot)()) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("btnCamera", QStringLiteral("开启摄像"), &TfrmPicture::startCamera);
    add("btnImport", QStringLiteral("导入文件"), &TfrmPicture::importFile);
    QAction *exp = add("btnExport", QStringLiteral("导出图片"), &TfrmPicture::exportPicture);
    exp->setToolTip(QStringLiteral("导出视频图片"));
    // Export stays disabled until a file is imported or the camera is started.
    exp->setEnabled(false);
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("zoomBox"));
    m_zoom->setEditable(true);
    m_zoom->setToolTip(QStringLiteral("缩放比例"));
    // The values are percentages. The box is editable, so a typed value also reaches zoomTo when
    // it is activated.
    for (int p : {5, 10, 20, 25, 30, 40, 50, 60, 75, 80, 90, 100, 125, 150, 200, 300, 400})
        m_zoom->addItem(QString::number(p));
    m_zoom->setCurrentText(QStringLiteral("100"));
    connect(m_zoom, &QComboBox::textActivated, this, &TfrmPicture::zoomTo);
    bar->addWidget(m_zoom);
    QAction *in = bar->addAction(QStringLiteral("放大"));
    in->setObjectName(QStringLiteral("btnZoomIn"));
    connect(in, &QAction::triggered, this, [this] { grow(10); });
    QAction *out = bar->addAction(QStringLiteral("缩小"));
    out->setObjectName(QStringLiteral("btnZoomOut"));
    connect(out, &QAction::triggered, this, [this] { grow(-10); });
    add("btnSave", QStringLiteral("保存"), &TfrmPicture::saveToFile);
    QAction *close = bar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QAction::triggered, this, &QDialog::reject);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_area = new QWidget;
    m_label = new QLabel(m_area);
    m_label->setObjectName(QStringLiteral("pictureLabel"));
    // The pixmap is stretched to the label's geometry, so the shown size follows the area and not
    // the image.
    m_label->setScaledContents(true);
    m_scroll->setWidget(m_area);
    layout->addWidget(m_scroll, 1);
    showImage(m_image);
    // The window opens with a 640x480 area whatever the image size, and the picture is stretched
    // to fit it.
    setAreaSize(kDefaultArea);
    resize(800, 600);
    setWindowState(Qt::WindowMaximized);
}

TfrmPicture::~TfrmPicture() = default;

QAction *TfrmPicture::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

QSize TfrmPicture::pictureSize() const
{
    return m_area->size();
}

void TfrmPicture::setStoringAllowed(bool on)
{
    m_storingAllowed = on;
    // Turning storing off disables both export and the camera. Turning it on enables only the
    // camera; export waits for an import or a camera start.
    if (!on)
        action(QStringLiteral("btnExport"))->setEnabled(false);
    action(QStringLiteral("btnCamera"))->setEnabled(on);
}

void TfrmPicture::showImage(const QImage &image)
{
    m_label->setPixmap(QPixmap::fromImage(image));
}

void TfrmPicture::setAreaSize(const QSize &size)
{
    m_area->setFixedSize(size);
    m_label->setGeometry(QRect(QPoint(0, 0), size));
    // The camera view lies over the label at the same geometry, so it follows every zoom.
    if (m_camera)
        m_camera->setGeometry(m_label->geometry());
}

void TfrmPicture::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // An area shrunk below 20 px wide, for example by repeated "缩小", goes back to 640x480 when the
    // window is shown again.
    if (m_area->width() < 20)
        setAreaSize(kDefaultArea);
}

void TfrmPicture::startCamera()
{
    QAction *exp = action(QStringLiteral("btnExport"));
    // The area is reset before the camera check, so the zoom returns to the default even when no
    // camera is found.
    setAreaSize(kDefaultArea);
    if (!CameraView::cameraPresent()) {
        exp->setEnabled(false);
        m_prompter.message(Prompter::systemCaption(), QStringLiteral("没有发现视频信息!"), Prompter::Icon::Warning);
        return;
    }
    m_camera = new CameraView(m_area);
    m_camera->setGeometry(m_label->geometry());
    m_camera->show();
    m_camera->start();
    // Clearing the imported path makes a later export take the camera frame instead of the file.
    m_importedFile.clear();
    action(QStringLiteral("btnCamera"))->setEnabled(false);
    exp->setEnabled(m_storingAllowed);
}

void TfrmPicture::importFile()
{
    // A chooser set through setOpenChooser is used in place of the file dialog.
    const QString path = m_chooseOpen ? m_chooseOpen(QStringLiteral("导入文件"), pictureFilter())
                                      : QFileDialog::getOpenFileName(this, QStringLiteral("导入文件"), {}, pictureFilter());
    if (path.isEmpty())
        return;
    QImage image;
    if (!image.load(path)) {
        m_prompter.warning(QStringLiteral("文件%1不是图片").arg(path));
        return;
    }
    // The imported image replaces m_image, so zoom and save then act on it.
    m_image = image;
    showImage(m_image);
    m_importedFile = path;
    QAction *exp = action(QStringLiteral("btnExport"));
    exp->setEnabled(m_storingAllowed);
    exp->setToolTip(QStringLiteral("导出选择的") + path + QStringLiteral("文件"));
}

void TfrmPicture::exportPicture()
{
    if (!m_storingAllowed)
        return;
    if (!m_importedFile.isEmpty()) {
        // The file itself, byte for byte: a JPEG stays the JPEG it was.
        QFile f(m_importedFile);
        if (!f.open(QIODevice::ReadOnly)) {
            m_prompter.error(QStringLiteral("文件%1无法读取: %2").arg(m_importedFile, f.errorString()));
            return;
        }
        m_stored = f.readAll();
    } else if (m_camera) {
        const QImage frame = m_camera->frame();
        if (frame.isNull()) {
            m_prompter.warning(QStringLiteral("没有发现视频信息!"));
            return;
        }
        // Opening the buffer WriteOnly truncates m_stored first, so the bytes of an earlier export
        // are replaced.
        QBuffer buf(&m_stored);
        buf.open(QIODevice::WriteOnly);
        frame.save(&buf, "BMP");
    } else {
        return;
    }
    // ExportResult is 1, the same value as QDialog::Accepted.
    done(ExportResult);
}

void TfrmPicture::zoomTo(const QString &percent)
{
    bool ok = false;
    const int p = percent.trimmed().toInt(&ok);
    if (!ok || p <= 0 || m_image.isNull())
        return;
    // The percentage applies to the image's own size. For example, an 800x600 image at 75 gives a
    // 600x450 area.
    setAreaSize(m_image.size() * p / 100);
    m_scroll->verticalScrollBar()->setValue(0);
}

void TfrmPicture::grow(int pixels)
{
    const QSize s = m_area->size() + QSize(pixels, pixels);
    // Both sides change by the same number of pixels, so the aspect ratio drifts. For example
    // 640x480 with grow(10) becomes 650x490, and the result never goes below 1x1.
    setAreaSize(s.expandedTo(QSize(1, 1)));
}

void TfrmPicture::saveToFile()
{
    // Saving writes m_image, the opening or imported picture; the live camera view is not what
    // gets saved.
    if (m_image.isNull())
        return;
    const QString filter =
        QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)");
    const QString path = m_chooseSave ? m_chooseSave(QStringLiteral("保存"), filter)
                                      : QFileDialog::getSaveFileName(this, QStringLiteral("保存"), {}, filter);
    if (path.isEmpty())
        return;
    // Failure is reported with the path as chosen, even when ".bmp" was added to it.
    if (SavePictureFile(m_image, path).isEmpty())
        m_prompter.error(QStringLiteral("图片无法保存到%1").arg(path));
}

} // namespace vek
