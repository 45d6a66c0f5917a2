#pragma once

#include <QByteArray>
#include <QString>

namespace vek {

// A form definition file: a data form's layout text saved as a file of its own, to be
// loaded into a new data window. Written in GB18030, as peers read it; read in GB18030
// or UTF-8 as every outside text is (OutsideText). Failures throw VekError with the
// message to show.
class DefinitionFile {
public:
    // Larger files are not taken for definitions.
    static constexpr qint64 kMaxSize = 4 * 1024 * 1024;

    // Where a form's definition is saved: "forms" in the user's data folder, the title as
    // the file's name (characters no file name may hold become "_") with ".vek".
    static QString defaultPath(const QString &title);
    static QString fileNameFor(const QString &title);

    // The file's text. Refuses a file that is not a form definition (a library file, a
    // binary file, one too large).
    static QString read(const QString &path);
    // Replaces the file atomically. Refuses to overwrite a file that is not a form
    // definition; an empty file may be overwritten.
    static void write(const QString &path, const QString &text);

    // Whether bytes hold a form definition: text with no NUL whose first line that is not
    // blank is a section header, every line a header, a key, a comment or blank.
    static bool isDefinition(const QByteArray &bytes);
};

} // namespace vek
