#include "GridImportFields.h"

#include "grid/GridSession.h"

namespace vek {

QList<GridImportField> GridImportFields(GridSession &session)
{
    RecordSet &rs = session.records();
    const bool writable = !rs.readOnly() && !session.resource().readOnly;
    QList<GridImportField> out;
    for (const ColumnInfo &c : rs.columns()) {
        GridImportField f;
        f.name = c.name;
        f.writable = writable && !c.autoIncrement;
        for (const PlannedColumn &p : session.plan().columns) {
            if (p.calculated || p.field.compare(c.name, Qt::CaseInsensitive) != 0)
                continue;
            f.caption = p.title;
            f.writable = f.writable && !p.readOnly;
        }
        if (f.caption.isEmpty()) {
            for (const GridField &g : session.fields()) {
                if (g.name == c.name)
                    f.caption = g.caption;
            }
        }
        if (f.caption.isEmpty())
            f.caption = c.name;
        out << f;
    }
    return out;
}

} // namespace vek
