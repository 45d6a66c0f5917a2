#pragma once

#include <QObject>

namespace vek {

class TfrmDBGrid;
class TfrmMain;

// The shell's record commands (the edit menu and the grid tool bar) act on the grid
// window that is current; "编辑", "回车方式" and "携带" show that window's state, and the
// grid tool bar is shown while such a window is current.
class GridCommands : public QObject {
    Q_OBJECT
public:
    explicit GridCommands(TfrmMain &main);

    TfrmDBGrid *currentGrid() const;
    // Puts the current grid's state into the checks; "编辑" needs the update right.
    void syncChecks();

private:
    void forward(const char *shellAction, const char *gridAction);
    void windowChanged();

    TfrmMain &m_main;
};

} // namespace vek
