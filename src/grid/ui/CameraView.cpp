/*
 * Shows the first video input inside a margin-free layout and keeps its latest frame as an image.
 * Without VEK_HAVE_CAMERA, Parts is empty and both cameraPresent and start report false, so
 * callers need no build-specific code. start creates the camera, the video widget and their
 * session wiring.
 */
#include "CameraView.h"

#include <QVBoxLayout>

#ifdef VEK_HAVE_CAMERA
#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#endif

namespace vek {

struct CameraView::Parts {
#ifdef VEK_HAVE_CAMERA
    QCamera *camera = nullptr;
    QMediaCaptureSession session;
    QVideoWidget *video = nullptr;
#endif
};

CameraView::CameraView(QWidget *parent) : QWidget(parent), m_parts(new Parts)
{
    setObjectName(QStringLiteral("cameraView"));
    // The layout starts empty; start adds the video widget to it.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
}

CameraView::~CameraView()
{
#ifdef VEK_HAVE_CAMERA
    // The camera is parented to this widget, so here it is only stopped; Qt deletes it along with
    // the widget.
    if (m_parts->camera)
        m_parts->camera->stop();
#endif
    delete m_parts;
}

bool CameraView::cameraPresent()
{
#ifdef VEK_HAVE_CAMERA
    return !QMediaDevices::videoInputs().isEmpty();
#else
    return false;
#endif
}

bool CameraView::start()
{
#ifdef VEK_HAVE_CAMERA
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty())
        return false;
    m_parts->camera = new QCamera(inputs.first(), this);
    m_parts->video = new QVideoWidget(this);
    layout()->addWidget(m_parts->video);
    m_parts->session.setCamera(m_parts->camera);
    m_parts->session.setVideoOutput(m_parts->video);
    connect(m_parts->video->videoSink(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &f) { m_frame = f.toImage(); });
    m_parts->camera->start();
    return true;
#else
    return false;
#endif
}

} // namespace vek
