#pragma once

#include <QString>

namespace vek {

// The file that goes with a table file: its memo (.dbt, .fpt) or blob (.mb) file, in the
// same folder, with the same base name, the extension in any letter case as DOS left it.
class CompanionFile {
public:
    static QString find(const QString &tablePath, const QString &extension);
};

} // namespace vek
