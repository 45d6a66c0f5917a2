/*
 * Maps between the Flag text stored in a catalog row and ResourceKind, in both directions.
 */
#include "ResourceKind.h"

namespace vek {

ResourceKind ResourceKindOfFlag(const QString &flag)
{
    // Surrounding spaces are ignored, so " 1" reads as Grid; any other text, the empty string
    // included, is None.
    const QString f = flag.trimmed();
    if (f == QLatin1String("0"))
        return ResourceKind::DataForm;
    if (f == QLatin1String("1"))
        return ResourceKind::Grid;
    if (f == QLatin1String("2"))
        return ResourceKind::External;
    if (f == QLatin1String("3"))
        return ResourceKind::Module;
    return ResourceKind::None;
}

QString FlagOfResourceKind(ResourceKind kind)
{
    switch (kind) {
    case ResourceKind::DataForm:
        return QStringLiteral("0");
    case ResourceKind::Grid:
        return QStringLiteral("1");
    case ResourceKind::External:
        return QStringLiteral("2");
    case ResourceKind::Module:
        return QStringLiteral("3");
    case ResourceKind::None:
        break;
    }
    return {};
}

} // namespace vek
