#pragma once

#include <QObject>

namespace vek {

class TfrmMain;

// The main window's commands that act on windows and text rather than on the library:
// cut, copy, paste and undo on the focused text box, inserting the date, time or a file
// name there, opening the link it holds, arranging the MDI windows, hiding the main
// window, the status bar, and "关于".
class WindowActions : public QObject {
    Q_OBJECT
public:
    explicit WindowActions(TfrmMain &main);

private:
    void connectEditing();
    void connectWindows();
    void about();
    void insertFileName();
    void openLinkInFocus();

    TfrmMain &m_main;
};

} // namespace vek
