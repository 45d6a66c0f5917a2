#pragma once

#include <QString>

namespace vek {

// The kind of a catalog resource, from its row's Flag. The one place that reads Flag
// values: everything else asks for the kind.
enum class ResourceKind {
    None,     // a directory, or a Flag this program does not know
    DataForm, // "0"
    Grid,     // "1"
    External, // "2"
    Module,   // "3": a built-in module, opened by title
};

ResourceKind ResourceKindOfFlag(const QString &flag);
// The Flag stored for a kind ("" for None).
QString FlagOfResourceKind(ResourceKind kind);

} // namespace vek
