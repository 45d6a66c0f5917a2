/*
 * Fills a FormResource from the usys_system row whose id is the grid's id, parsing pages, style,
 * short cuts and window chrome from its columns.
 */
#include "FormResource.h"

#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QSqlRecord>

namespace vek {

FormResource FormResource::read(TDModule &db, const GridResource &grid)
{
    FormResource r;
    r.grid = grid;
    Query q(db, QStringLiteral("SELECT * FROM usys_system WHERE id = :HostId"), {{":HostId", grid.id}});
    // With no row, the defaults come back with only the grid part set.
    if (!q.next())
        return r;
    const QSqlRecord rec = q.record();
    auto text = [&rec](const char *name) { return rec.value(QString::fromLatin1(name)).toString(); };
    r.pages = FormPages::parse(rec.value("PageCount").toInt(), text("PageField"), text("PageCaption"));
    // Any FormStyle other than 1 means vertical.
    r.style = rec.value("FormStyle").toInt() == 1 ? FormStyle::Horizontal : FormStyle::Vertical;
    r.shortCut = rec.value("ShortCut").toBool();
    r.chrome.bar = FormChrome::parseToolbar(text("Toolbar"));
    r.chrome.border = FormChrome::parseWindowStyle(text("WindowStyle"));
    // Navigator is on only for a trimmed "1"; hasMenu also accepts "true" in any case.
    r.chrome.navigator = text("Navigator").trimmed() == QLatin1String("1");
    const QString menu = text("hasMenu").trimmed();
    r.chrome.hasMenu = menu == QLatin1String("1") || menu.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return r;
}

} // namespace vek
