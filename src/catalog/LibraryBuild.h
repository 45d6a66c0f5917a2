#pragma once

#include <QString>

namespace vek {

class TDModule;

// A new library file, made under a temporary name in its own folder and renamed to its
// name only once it is complete: a build that fails, or a program killed half-way, never
// leaves a half-made library under the name (which would then be refused as existing).
class LibraryBuild {
public:
    // Creates the temporary file beside path and opens db on it. Throws DbError.
    LibraryBuild(TDModule &db, const QString &path);
    // Unless finished: closes db and removes the temporary file.
    ~LibraryBuild();
    LibraryBuild(const LibraryBuild &) = delete;
    LibraryBuild &operator=(const LibraryBuild &) = delete;

    // Closes db, puts the file in place (never over a file that appeared there meanwhile)
    // and opens db on it. Throws DbError; the temporary file is then removed.
    void finish();
    QString temporaryPath() const { return m_temporary; }

private:
    TDModule &m_db;
    QString m_path;
    QString m_temporary;
    bool m_done = false;
};

} // namespace vek
