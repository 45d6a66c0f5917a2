#pragma once

#include <QObject>

namespace vek {

class RecordWindow;
class TfrmMain;

// The shell's record commands (the edit menu and the record tool bar) act on the record
// window that is current, through the record-window interface alone; "编辑", "回车方式"
// and "携带" show that window's state, and the record tool bar is shown while such a
// window is current.
class ShellRecordCommands : public QObject {
    Q_OBJECT
public:
    explicit ShellRecordCommands(TfrmMain &main);

    // The current window when it takes record commands, else nullptr.
    RecordWindow *currentWindow() const;
    // Puts the current window's state into the checks and enables each command the
    // window has and allows now.
    void sync();

private:
    void windowChanged();

    TfrmMain &m_main;
};

} // namespace vek
