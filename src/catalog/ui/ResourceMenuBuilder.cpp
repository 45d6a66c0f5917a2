/*
 * Builds the main menu: fixed File, Edit and Help menus from static tables, with the resource
 * tree's menu entries between Edit and Help. Each fixed item gets a new action whose object name
 * is its template's name with "1" appended. A click on it triggers the template action from
 * templates, and it follows that action's enabled state; an item with no template stays disabled.
 * The three display-style items call hooks.style instead, and resource entries call hooks.open
 * with their id, title and picture.
 */
#include "ResourceMenuBuilder.h"

#include <QAction>
#include <QList>
#include <QMenu>

namespace vek {

namespace {

struct FixedItem {
    const char *caption; // nullptr: separator
    const char *name;
    // A non-empty children list turns the item into a submenu; its name then only lends the
    // submenu a name and the template's icon.
    QList<FixedItem> children = {};
};

// Both members are null; addFixed tests only caption and moves on before it reads name.
const FixedItem kSep{nullptr, nullptr};

const QList<FixedItem> &fileItems()
{
    static const QList<FixedItem> items{
        {"打开", "actOpenNode"},
        {"关闭", "actCloseLibrary"},
        kSep,
        {"管理模式", "actMenuManage"},
        {"树型窗口", "actTreeSwitch"},
        {"显示风格", "mnuStyle",
         {{"Outlook风格", "actStyleOutlook"},
          {"2000风格", "actStyle2000"},
          {"XP风格", "actStyleXP"},
          kSep,
          {"显示背景图片", "actShowBackPicture"},
          {"设置背景图片", "actSetBackPicture"}}},
        kSep,
        {"打印(&P)...", "actPrint"},
        {"打印预览(&V)...", "actPrintPreview"},
        kSep,
        {"更改密码(&C)...", "actChangePassword"},
        kSep,
        {"锁定应用(&L)...", "actLock"},
        {"重新登录", "actRelogin"},
        kSep,
        {"退出", "actExit"},
    };
    return items;
}

const QList<FixedItem> &editItems()
{
    static const QList<FixedItem> items{
        {"剪切(&X)", "actCut"},
        {"复制(&C)", "actCopy"},
        {"粘贴(&P)", "actPaste"},
        {"撤消(&U)", "actUndo"},
        kSep,
        {"定位", "mnuLocate",
         {{"第一条记录", "actFirst"}, {"上一条记录", "actPrior"}, {"下一条记录", "actNext"}, {"最后一条记录", "actLast"}}},
        {"记录维护", "mnuRecord",
         {{"编辑记录(&E)", "actEdit"},
          {"删除选择行(&M)", "actDeleteSelected"},
          {"添加复制(&O)", "actAddCopy"},
          {"插入记录(&I)", "actInsertRecord"},
          {"清空记录(&Z)", "actClearRecords"},
          {"刷新(&R)", "actRefresh"}}},
        kSep,
        {"查找", "actFind"},
        {"替换", "actReplace"},
        kSep,
        {"数据插入(&I)", "actInsertData"},
        {"插入日期(&E)", "actInsertDate"},
        {"插入符号...", "actInsertSymbol"},
        {"打开链接", "actOpenLink"},
        kSep,
        {"代码维护", "mnuCodes", {{"代码维护(&I)...", "actCodeMaintain"}, {"数据列表维护(&N)...", "actListMaintain"}}},
        {"表状态(&S)", "actTableState"},
    };
    return items;
}

const QList<FixedItem> &helpItems()
{
    static const QList<FixedItem> items{
        {"帮助", "actHelp"}, {"技术支持(&T)", "actSupport"}, {"浏览器", "actBrowser"}, kSep, {"关于(&A)", "actAbout"},
    };
    return items;
}

struct StylePreset {
    const char *name;
    int style, preset;
};
// Maps each style item to the style and outlook preset it passes to hooks.style; 3, 9 and 10 are
// presets that OutlookBar::applyPreset knows.
const StylePreset kStylePresets[] = {{"actStyleOutlook", 0, 3}, {"actStyle2000", 1, 9}, {"actStyleXP", 2, 10}};

void addFixed(QMenu *menu, const QList<FixedItem> &items, const QHash<QString, QAction *> &templates,
              const ResourceMenuBuilder::Hooks &hooks)
{
    for (const FixedItem &item : items) {
        if (!item.caption) {
            menu->addSeparator();
            continue;
        }
        const QString name = QString::fromLatin1(item.name);
        // A name missing from templates gives nullptr.
        QAction *tmpl = templates.value(name);
        if (!item.children.isEmpty()) {
            QMenu *sub = menu->addMenu(QString::fromUtf8(item.caption));
            // The "1" suffix keeps each copy's object name apart from its template's.
            sub->setObjectName(name + "1");
            sub->menuAction()->setObjectName(name + "1");
            if (tmpl)
                sub->menuAction()->setIcon(tmpl->icon());
            addFixed(sub, item.children, templates, hooks);
            continue;
        }
        QAction *a = menu->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(name + "1");
        if (tmpl)
            a->setIcon(tmpl->icon());
        const StylePreset *style = nullptr;
        // A style item is handled by its hook even when a template of the same name exists.
        for (const StylePreset &s : kStylePresets) {
            if (name == QLatin1String(s.name))
                style = &s;
        }
        if (style) {
            const int st = style->style, preset = style->preset;
            // hooks is captured by value, so the handler keeps working after build returns; with
            // no style hook the click does nothing.
            QObject::connect(a, &QAction::triggered, menu, [hooks, st, preset] {
                if (hooks.style)
                    hooks.style(st, preset);
            });
        } else if (tmpl) {
            // The copy is offered when its action is: a disabled action would ignore the click.
            QObject::connect(a, &QAction::triggered, tmpl, [tmpl] { tmpl->trigger(); });
            // The copy keeps following the template's enabled state for as long as both actions
            // exist.
            QObject::connect(tmpl, &QAction::enabledChanged, a, &QAction::setEnabled);
            a->setEnabled(tmpl->isEnabled());
        } else {
            // With no template there is nothing to forward to, so the item is shown but never
            // enabled.
            a->setEnabled(false);
        }
    }
}

QMenu *addFixedMenu(QMenu *menu, const char *caption, const char *name, const QList<FixedItem> &items,
                    const QHash<QString, QAction *> &templates, const ResourceMenuBuilder::Hooks &hooks)
{
    QMenu *sub = menu->addMenu(QString::fromUtf8(caption));
    sub->setObjectName(QString::fromLatin1(name) + "1");
    sub->menuAction()->setObjectName(QString::fromLatin1(name) + "1");
    addFixed(sub, items, templates, hooks);
    return sub;
}

void addEntries(QMenu *menu, const QList<MenuEntry> &entries, const ResourceMenuBuilder::Hooks &hooks,
                bool topLevel)
{
    for (const MenuEntry &e : entries) {
        // A menu bar shows a top-level item's picture instead of its caption: those go without.
        const QIcon icon = hooks.icon && !topLevel ? hooks.icon(e.picture) : QIcon();
        // An entry with children, or with id 0, becomes a submenu, so an id-0 entry without
        // children shows as an empty submenu.
        if (!e.children.isEmpty() || e.id == 0) {
            QMenu *sub = menu->addMenu(icon, ResourceMenuBuilder::captionOf(e));
            sub->setObjectName(e.name);
            sub->menuAction()->setObjectName(e.name);
            addEntries(sub, e.children, hooks, false);
            continue;
        }
        QAction *a = menu->addAction(icon, ResourceMenuBuilder::captionOf(e));
        a->setObjectName(e.name);
        // Only plain values and a copy of hooks are captured, so the handler does not refer to the
        // model's entries.
        const int id = e.id, picture = e.picture;
        const QString title = e.title;
        QObject::connect(a, &QAction::triggered, menu, [hooks, id, title, picture] {
            if (hooks.open)
                hooks.open(id, title, picture);
        });
    }
}

} // namespace

QString ResourceMenuBuilder::captionOf(const MenuEntry &entry)
{
    // Title "A&B" with accelerator "S" gives "A&&B(&S)": the title's ampersand is shown as itself,
    // and S becomes the mnemonic.
    QString text = entry.title;
    text.replace('&', QStringLiteral("&&"));
    if (!entry.accelerator.isEmpty())
        text += "(&" + entry.accelerator + ")";
    return text;
}

void ResourceMenuBuilder::build(QMenu *menu, const ResourceTreeModel &model, const QHash<QString, QAction *> &templates,
                                const Hooks &hooks)
{
    // Submenus are children of the menu: clear() alone would leave the old ones behind.
    menu->clear();
    // Only direct children are deleted; deeper submenus are children of these and are destroyed
    // with them.
    qDeleteAll(menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly));
    // Order on the bar: File, Edit, the model's top-level entries, then Help.
    addFixedMenu(menu, "文件(&F)", "mnuFile", fileItems(), templates, hooks);
    addFixedMenu(menu, "编辑(&E)", "mnuEdit", editItems(), templates, hooks);
    addEntries(menu, model.menu, hooks, true);
    addFixedMenu(menu, "帮助(&H)", "mnuHelp", helpItems(), templates, hooks);
}

} // namespace vek
