/*
 * Maps the resource row's Toolbar and WindowStyle texts to the command bar's place and the window
 * border, and formats the record count for status panel 1.
 */
#include "FormChrome.h"


namespace vek {

CommandBarPlace FormChrome::parseToolbar(const QString &value)
{
    const QString v = value.trimmed();
    // Values are compared after trimming, so " 3 " gives Bottom, while an unlisted value such as
    // "5" hides the bar.
    if (v.isEmpty() || v == QLatin1String("0"))
        return CommandBarPlace::Top;
    if (v == QLatin1String("3"))
        return CommandBarPlace::Bottom;
    if (v == QLatin1String("1") || v == QLatin1String("2"))
        return CommandBarPlace::Right;
    if (v == QLatin1String("4"))
        return CommandBarPlace::ConfirmBar;
    return CommandBarPlace::None;
}

WindowBorder FormChrome::parseWindowStyle(const QString &value)
{
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("bsSingle"), Qt::CaseInsensitive) == 0)
        return WindowBorder::Single;
    if (v.compare(QLatin1String("bsNone"), Qt::CaseInsensitive) == 0)
        return WindowBorder::None;
    if (v.compare(QLatin1String("bsDialog"), Qt::CaseInsensitive) == 0)
        return WindowBorder::Dialog;
    // Empty or unknown text, and "bsSizeable" alike, gives a sizeable border.
    return WindowBorder::Sizeable;
}

QString RecordCountText(int position, int count)
{
    // A negative position means there is no current record: count 12 shows 记录数:12, and position 3
    // shows 3/12.
    if (position < 0)
        return QStringLiteral("记录数:%1").arg(count);
    return QStringLiteral("%1/%2").arg(position).arg(count);
}

} // namespace vek
