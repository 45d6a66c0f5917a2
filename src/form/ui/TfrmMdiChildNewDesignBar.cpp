// The design tool bar a form fresh from the new data window wizard shows. The designer
// that works it is not part of the program yet: its buttons are there, and disabled.

#include "TfrmMdiChildNew.h"

#include <QAction>
#include <QToolBar>

namespace vek {

QToolBar *TfrmMdiChildNew::buildDesignBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("designBar"));
    bar->setToolTip(QStringLiteral("设计工具条"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    static const char *const hints[] = {"窗体设计", "添加标签", "添加画线", "添加画线",   "计算字段",
                                        "添加图片", "添加视频", "删除控件", "设置窗体背景颜色"};
    static const char *const texts[] = {"设计", "标签", "框线", "直线", "计算", "图片", "视频", "删除", "背景"};
    for (size_t i = 0; i < std::size(hints); ++i) {
        QAction *a = bar->addAction(QString::fromUtf8(texts[i]));
        a->setObjectName(QStringLiteral("design%1").arg(i));
        a->setToolTip(QString::fromUtf8(hints[i]));
        a->setEnabled(false);
    }
    return bar;
}

} // namespace vek
