#pragma once

#include <QString>

namespace vek {

// Where a data form's command bar sits (the resource row's Toolbar).
enum class CommandBarPlace {
    Top,        // "0" or empty
    Bottom,     // "3"
    Right,      // "1", "2": a vertical bar with "确认" and "取消"
    ConfirmBar, // "4": a bottom bar with "确认" and "取消"
    None,       // anything else
};

// The window's border (the resource row's WindowStyle).
enum class WindowBorder { Sizeable, Single, None, Dialog };

// The chrome columns of a data form's resource row.
struct FormChrome {
    CommandBarPlace bar = CommandBarPlace::Top;
    WindowBorder border = WindowBorder::Sizeable;
    bool navigator = false; // Navigator "1": first, prior, next and last below the card
    bool hasMenu = false;

    static CommandBarPlace parseToolbar(const QString &value);
    static WindowBorder parseWindowStyle(const QString &value);
};

// Status panel 1: "记录数:" + count before the first record, else position "/" count.
QString RecordCountText(int position, int count);

} // namespace vek
