/*
 * Copies a field into a ColumnInfo; an auto-increment field is always made a primary key too.
 */
#include "SourceField.h"

namespace vek {

ColumnInfo SourceField::toColumnInfo() const
{
    ColumnInfo c;
    c.name = name;
    c.kind = kind;
    c.size = size;
    c.primaryKey = primaryKey || autoIncrement;
    c.autoIncrement = autoIncrement;
    return c;
}

} // namespace vek
