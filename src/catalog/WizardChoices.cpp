#include "WizardChoices.h"

#include "CatalogTables.h"

#include <algorithm>

namespace vek {

namespace {

// The declared width of a usys_system column: the server refuses anything longer, and a
// library file that holds more could not move to the server.
int systemColumnWidth(const char *column)
{
    for (const CatalogColumn &c : CatalogDefinition(CatalogTable::System).columns) {
        if (c.name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return c.size;
    }
    return 0;
}

} // namespace

QString WizardResult::storedPageFields() const
{
    return storedPageCount() > 1 ? pageFields.join(QLatin1Char(',')) : QString();
}

QString WizardResult::storedPageCaptions() const
{
    if (storedPageCount() <= 1)
        return {};
    QString text;
    for (const QString &c : pageCaptions)
        text += c + QStringLiteral("\r\n");
    return text;
}

QString WizardChoices::caption(WizardUse use)
{
    return use == WizardUse::DataForm ? QStringLiteral("新建数据窗体") : QStringLiteral("新建数据浏览表格");
}

QStringList WizardChoices::availableFields(const ColumnList &columns)
{
    QStringList out;
    for (const ColumnInfo &c : columns) {
        if (c.autoIncrement || c.name.compare(QLatin1String("ShareMemo"), Qt::CaseInsensitive) == 0)
            continue;
        out << c.name;
    }
    return out;
}

QString WizardChoices::fieldCountText(int selected)
{
    return selected == 0 ? QStringLiteral("输出数据表中的全部字段") : QStringLiteral("输出字段数为:%1").arg(selected);
}

QString WizardChoices::titleText(const QString &typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() || t == nameHint() ? QStringLiteral("没有输入窗体名称") : typed;
}

QStringList WizardChoices::pageFieldSource(const QStringList &chosen, const QStringList &available)
{
    return chosen.isEmpty() ? available : chosen;
}

QString WizardChoices::finishCaption(int pageCount)
{
    return pageCount > 1 ? QStringLiteral("设置多页窗体标题") : QStringLiteral("建立单页窗体");
}

void WizardChoices::settle(WizardResult &r, const QStringList &available)
{
    r.leftMargin = std::clamp(r.leftMargin, kMinLeft, kMaxLeft);
    r.topMargin = std::clamp(r.topMargin, kMinTop, kMaxTop);
    r.style = r.style == 1 ? 1 : 0;
    if (!r.multiPage) {
        r.pageFields.clear();
        r.pageCaptions.clear();
        return;
    }
    // A field taken off the chosen list after it became a page field would name a field
    // the form does not show, and its pages would silently merge.
    const QStringList shown = pageFieldSource(r.fields, available);
    const qsizetype before = r.pageFields.size();
    r.pageFields.erase(std::remove_if(r.pageFields.begin(), r.pageFields.end(),
                                      [&shown](const QString &f) { return !shown.contains(f, Qt::CaseInsensitive); }),
                       r.pageFields.end());
    r.pageFields.removeDuplicates();
    while (r.pageFields.size() > kMaxPages - 1)
        r.pageFields.removeLast();
    if (r.pageFields.size() != before)
        r.pageCount = pageCountFor(int(r.pageFields.size()));
    r.pageCount = std::clamp(r.pageCount, std::max(1, int(r.pageFields.size())), kMaxPages);
    while (r.pageCaptions.size() > r.pageCount)
        r.pageCaptions.removeLast();
    for (int n = int(r.pageCaptions.size()) + 1; n <= r.pageCount; ++n)
        r.pageCaptions << initialPageTitle(r.title, n);
}

std::optional<QString> WizardChoices::validate(WizardResult &r, WizardUse use, const QString &currentCaption,
                                               const ExistsFn &exists)
{
    // A grid without a table would be a broken resource too, so both uses need one.
    if (r.table.trimmed().isEmpty())
        return QStringLiteral("请选择数据表!");
    if (r.title.trimmed() == nameHint())
        r.title.clear();
    if (r.description.trimmed().isEmpty())
        r.description = r.table + QStringLiteral("数据表");
    const QString duplicate = currentCaption + QStringLiteral("已经存在，请检查!");
    if (exists && exists(r.title, KindOfUse(use)))
        return duplicate;
    // The companion grid is titled with one blank more; it must be new as well.
    if (use == WizardUse::DataForm && r.companionGrid && exists && exists(r.title + u' ', ResourceKind::Grid))
        return duplicate;
    if (r.title.trimmed().isEmpty())
        return currentCaption + QStringLiteral("名称不能为空!");
    // The companion grid's title is one character longer.
    const int titleWidth = systemColumnWidth("AppTitle") - (use == WizardUse::DataForm && r.companionGrid ? 1 : 0);
    if (r.title.size() > titleWidth)
        return currentCaption + QStringLiteral("名称不能超过%1个字符!").arg(titleWidth);
    if (use == WizardUse::DataForm && r.storedPageFields().size() > systemColumnWidth("PageField"))
        return QStringLiteral("分页字段的名称合计不能超过%1个字符，请减少分页字段!").arg(systemColumnWidth("PageField"));
    return std::nullopt;
}

} // namespace vek
