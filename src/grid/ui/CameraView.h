#pragma once

#include <QImage>
#include <QWidget>

namespace vek {

// A live camera picture, when the machine has a camera: the first video input, shown at
// the widget's size; frame() is the last picture it delivered.
class CameraView : public QWidget {
    Q_OBJECT
public:
    explicit CameraView(QWidget *parent = nullptr);
    ~CameraView() override;

    // Whether any video input exists.
    static bool cameraPresent();
    // Starts the first camera; false when there is none.
    bool start();
    QImage frame() const { return m_frame; }

private:
    struct Parts;
    Parts *m_parts = nullptr;
    QImage m_frame;
};

} // namespace vek
