#pragma once

#include <QString>
#include <QStringList>

namespace vek {

class Prompter;

// The command-line work on a whole library without a window: importing a file's tables
// (or appending its records to a grid application's table) and copying a library
// between a .vek file and a PostgreSQL database.
struct LibraryTask {
    enum class Kind { None, Import, CopyLibrary };
    Kind kind = Kind::None;
    QString file;        // --import FILE
    QString table;       // --table: the source table; every table when empty
    QString as;          // --as: the new table's name
    QString into;        // --into: a grid application's title, to append to its table
    QString copySource;  // --copy-library SOURCE TARGET
    QString copyTarget;
    QString error;       // the options could not be read

    // Takes this task's options out of arguments (program name first), leaving the
    // others for CommandLine::parse.
    static LibraryTask take(QStringList &arguments);
    static QString usage();
};

// Runs task on the library (a .vek path; for --import) with the settings file iniPath;
// messages go to the prompter. Returns the exit code: 0 when everything asked for was
// done, 1 when something failed or was left undone, 2 for unreadable options.
int RunLibraryTask(const LibraryTask &task, const QString &library, const QString &iniPath, Prompter &prompter);

} // namespace vek
