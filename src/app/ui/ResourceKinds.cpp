/*
 * Looks up registered handlers, icons and titles; each lookup returns null or an empty icon when
 * nothing is registered, so callers decide what a missing entry means.
 */
#include "ResourceKinds.h"

namespace vek {

const ResourceKinds::KindHandler *ResourceKinds::kind(ResourceKind kind) const
{
    auto it = m_kinds.constFind(int(kind));
    return it == m_kinds.constEnd() ? nullptr : &*it;
}

QIcon ResourceKinds::icon(const OutlookButton &button) const
{
    auto it = m_icons.constFind(int(button.kind));
    // The stored function builds the icon from the button itself.
    return it == m_icons.constEnd() ? QIcon() : (*it)(button);
}

const ResourceKinds::Title *ResourceKinds::title(const QString &title) const
{
    auto it = m_titles.constFind(title);
    return it == m_titles.constEnd() ? nullptr : &*it;
}

const QStringList &ResourceKinds::moduleTitles()
{
    // Built once on first call and shared afterwards.
    static const QStringList titles = {QStringLiteral("考试成绩"), QStringLiteral("学生评语"), QStringLiteral("手机归属地"),
                                       QStringLiteral("课程表"),   QStringLiteral("菜谱安排"), QStringLiteral("一周工作安排"),
                                       QStringLiteral("设备检定提醒")};
    return titles;
}

} // namespace vek
