#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QWidget;

namespace vek {

class Prompter;
class CameraView;

// The picture window: a record's picture enlarged, zoomed, saved to a file, or replaced by
// a picture file or a still from a camera. "导出图片" closes it with the result
// ExportResult; storedBytes() then holds what goes into the record: an imported file byte
// for byte, or the camera's frame as a bitmap.
class TfrmPicture : public QDialog {
    Q_OBJECT
public:
    static constexpr int ExportResult = 1;

    // File dialogs: (caption, filter) to a path, empty when cancelled.
    using FileChooser = std::function<QString(const QString &caption, const QString &filter)>;

    TfrmPicture(Prompter &prompter, const QImage &picture, const QString &caption = {}, QWidget *parent = nullptr);
    ~TfrmPicture() override;

    void setOpenChooser(FileChooser c) { m_chooseOpen = std::move(c); }
    void setSaveChooser(FileChooser c) { m_chooseSave = std::move(c); }
    // Storing is offered only where the record may be changed.
    void setStoringAllowed(bool on);

    QAction *action(const QString &name) const;
    QComboBox *zoomBox() const { return m_zoom; }
    QLabel *pictureLabel() const { return m_label; }
    QSize pictureSize() const;
    QByteArray storedBytes() const { return m_stored; }

    // The commands.
    void startCamera();
    void importFile();
    void exportPicture();
    void zoomTo(const QString &percent);
    void grow(int pixels);
    void saveToFile();

    static QString pictureFilter() { return QStringLiteral("All Picture Files (*.bmp *.jpg *.jpeg *.jpge)"); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showImage(const QImage &image);
    void setAreaSize(const QSize &size);

    Prompter &m_prompter;
    QImage m_image;
    QByteArray m_stored;
    QString m_importedFile;
    bool m_storingAllowed = true;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_area = nullptr;
    QLabel *m_label = nullptr;
    QComboBox *m_zoom = nullptr;
    CameraView *m_camera = nullptr;
    FileChooser m_chooseOpen;
    FileChooser m_chooseSave;
};

// Writes image to path in the format its name says (".jpg"/".jpeg" JPEG, ".bmp" or no
// extension a bitmap, the extension added). Returns the path written, or empty on failure.
QString SavePictureFile(const QImage &image, const QString &path);

} // namespace vek
