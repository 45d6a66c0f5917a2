#pragma once

#include <QString>
#include <QStringList>

namespace vek {

// Files of pictures and animations named in layout texts. Stored paths come from
// Windows ("C:\vek2000\pic\x.bmp", "pic\x.bmp") as well as from this program.
class LayoutPaths {
public:
    // Folders stored relative paths lie below: the program's folder, the user's data folder.
    static QStringList baseDirs();
    // The existing file a stored path names, or empty when there is none (the element
    // then stays in the layout as stored).
    static QString resolve(const QString &stored, const QStringList &bases = baseDirs());
    // How a chosen file is stored: relative to the first base folder it lies below
    // (whole folder names compared), else as chosen.
    static QString toStored(const QString &file, const QStringList &bases = baseDirs());
};

} // namespace vek
