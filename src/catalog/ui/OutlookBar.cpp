/*
 * Builds the outlook bar's pages from a list of groups. A click on a button becomes an open or
 * system-function signal, and a right click opens a menu of pictures. render rebuilds everything:
 * it clears the old pages and adds one page of buttons per group. It wires each button, group page
 * and group tab to record the right-clicked target in m_iconButton or m_iconGroup, then refills
 * both icon menus. A chosen picture is stored through the resource operations under the target's
 * title, and the widget changes only when that store succeeds.
 */
#include "OutlookBar.h"

#include "ResourcePictures.h"
#include "catalog/ResourceTreeOps.h"

#include <QAbstractButton>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace vek {

namespace {

QString escapeMnemonic(QString text)
{
    // Doubles every & so a title shows the character itself instead of making a keyboard mnemonic;
    // render keeps the unescaped title in the button's title property.
    return text.replace('&', QStringLiteral("&&"));
}

} // namespace

OutlookBar::OutlookBar(ResourceTreeOps &ops, QWidget *parent) : QToolBox(parent), m_ops(ops)
{
    setObjectName(QStringLiteral("outlookBar"));
    m_buttonIconMenu = new QMenu(this);
    m_buttonIconMenu->setObjectName(QStringLiteral("buttonIconMenu"));
    m_groupIconMenu = new QMenu(this);
    m_groupIconMenu->setObjectName(QStringLiteral("groupIconMenu"));
    // The bar starts with preset 2's look. The sheets select QToolButton#outlookButton and
    // QWidget#outlookGroup, the object names render gives its widgets.
    applyPreset(2);
}

void OutlookBar::clearGroups()
{
    while (count() > 0) {
        QWidget *page = widget(0);
        removeItem(0);
        // removeItem only takes the page out of the box, so the page is deleted here, and its
        // buttons go with it as its children.
        delete page;
    }
    m_groupTitles.clear();
    // The targets are reset because the buttons and page indexes they pointed to are gone.
    m_iconButton = nullptr;
    m_iconGroup = -1;
}

QList<QToolButton *> OutlookBar::buttons() const
{
    return findChildren<QToolButton *>(QStringLiteral("outlookButton"));
}

void OutlookBar::render(const QList<OutlookGroup> &groups, bool systemUser)
{
    clearGroups();
    for (const OutlookGroup &g : groups) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("outlookGroup"));
        page->setContextMenuPolicy(Qt::CustomContextMenu);
        auto *layout = new QVBoxLayout(page);
        layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        for (const OutlookButton &b : g.buttons) {
            auto *button = new QToolButton(page);
            button->setObjectName(QStringLiteral("outlookButton"));
            button->setText(escapeMnemonic(b.title));
            button->setIcon(iconOf(b));
            button->setIconSize(QSize(32, 32));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            // The raw title, id and pictures travel as properties; setButtonPicture looks the
            // resource up by the title property.
            button->setProperty("title", b.title);
            button->setProperty("resourceId", b.id);
            button->setProperty("picture", b.picture);
            button->setProperty("tag", b.tag);
            button->setContextMenuPolicy(Qt::CustomContextMenu);
            layout->addWidget(button);
            const bool system = g.system;
            // A copy of the button data is captured, so the click handler does not depend on the
            // groups list after render returns.
            const OutlookButton copy = b;
            connect(button, &QToolButton::clicked, this, [this, system, copy] {
                if (system)
                    Q_EMIT systemFunctionRequested(copy.title);
                else if (copy.kind == ResourceKind::DataForm)
                    Q_EMIT openRequested(copy.id, copy.title, Picture::Grid); // a form's button shows its table
                else
                    Q_EMIT openRequested(copy.id, copy.title, copy.treePicture);
            });
            connect(button, &QWidget::customContextMenuRequested, this, [this, button](const QPoint &pos) {
                // Recorded for setButtonPicture, which the menu's actions call once a picture
                // number is picked.
                m_iconButton = button;
                m_buttonIconMenu->popup(button->mapToGlobal(pos));
            });
        }
        // index is the page's position in the box, the same position its title takes in
        // m_groupTitles, which setGroupPicture reads.
        const int index = addItem(page, OutlookPictureIcon(g.picture), escapeMnemonic(g.title));
        m_groupTitles.append(g.title);
        connect(page, &QWidget::customContextMenuRequested, this, [this, page, index](const QPoint &pos) {
            m_iconGroup = index;
            m_groupIconMenu->popup(page->mapToGlobal(pos));
        });
    }
    // The tab buttons of the groups carry the group icon menu as well.
    const auto tabs = findChildren<QAbstractButton *>(QStringLiteral("qt_toolbox_toolboxbutton"));
    // Each tab button is found by the object name qt_toolbox_toolboxbutton. The i-th one found is
    // paired with group i, and the count() bound skips any extra ones.
    for (int i = 0; i < tabs.size() && i < count(); ++i) {
        QAbstractButton *tab = tabs[i];
        tab->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tab, &QWidget::customContextMenuRequested, this, [this, tab, i](const QPoint &pos) {
            m_iconGroup = i;
            m_groupIconMenu->popup(tab->mapToGlobal(pos));
        });
    }
    if (count() > 0)
        setCurrentIndex(0);
    fillIconMenus(systemUser);
}

QIcon OutlookBar::iconOf(const OutlookButton &b) const
{
    // The kind's icon is used only when no picture was chosen, a kind icon function is set, and
    // that function gives a non-null icon; otherwise the stored picture number decides.
    if (!b.iconChosen && m_kindIcon) {
        const QIcon icon = m_kindIcon(b);
        if (!icon.isNull())
            return icon;
    }
    return OutlookPictureIcon(b.picture);
}

void OutlookBar::fillIconMenus(bool systemUser)
{
    m_buttonIconMenu->clear();
    m_groupIconMenu->clear();
    // Both menus are cleared first so that rendering again never piles up actions; a user who is
    // not a system user keeps them empty.
    if (!systemUser)
        return;
    // Each menu gets one action per picture number from 0 to kOutlookPictureCount - 1, captioned
    // with that number.
    for (int i = 0; i < kOutlookPictureCount; ++i) {
        QAction *b = m_buttonIconMenu->addAction(OutlookPictureIcon(i), QString::number(i));
        connect(b, &QAction::triggered, this, [this, i] { setButtonPicture(i); });
        QAction *g = m_groupIconMenu->addAction(OutlookPictureIcon(i), QString::number(i));
        connect(g, &QAction::triggered, this, [this, i] { setGroupPicture(i); });
    }
}

void OutlookBar::setButtonPicture(int picture)
{
    if (!m_iconButton)
        return;
    // Nothing on screen changes when storing the new picture fails.
    if (m_ops.setIconIndex(m_iconButton->property("title").toString(), picture).ok()) {
        m_iconButton->setIcon(OutlookPictureIcon(picture));
        m_iconButton->setProperty("picture", picture);
    }
}

void OutlookBar::setGroupPicture(int picture)
{
    // The bound check is needed because setIconTargetGroup accepts any index.
    if (m_iconGroup < 0 || m_iconGroup >= m_groupTitles.size())
        return;
    if (m_ops.setIconIndex(m_groupTitles[m_iconGroup], picture).ok())
        setItemIcon(m_iconGroup, OutlookPictureIcon(picture));
}

void OutlookBar::applyPreset(int preset)
{
    m_preset = preset;
    // Hovered and pressed buttons get a background of their own: the style's light hover
    // panel under white labels left them unreadable.
    QString sheet;
    // Presets 9 and 10 have sheets of their own; 2, 3 and every other value get the last one.
    if (preset == 9)
        sheet = QStringLiteral("QToolBox { background: #d4d0c8; } QToolBox::tab { background: #d4d0c8; "
                               "border: 1px outset #ffffff; } QWidget#outlookGroup { background: #d4d0c8; } "
                               "QToolButton#outlookButton { color: black; border: 1px solid transparent; } "
                               "QToolButton#outlookButton:hover { background: #ece9e2; border: 1px outset #ffffff; } "
                               "QToolButton#outlookButton:pressed { background: #bfbbb2; border: 1px inset #ffffff; }");
    else if (preset == 10)
        sheet = QStringLiteral("QToolBox { background: #6f8fd8; } QToolBox::tab { background: qlineargradient("
                               "x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #c6d3f7); border-radius: 3px; } "
                               "QWidget#outlookGroup { background: #6f8fd8; } "
                               "QToolButton#outlookButton { color: white; border: 1px solid transparent; } "
                               "QToolButton#outlookButton:hover { background: #3e5fae; border: 1px solid #c6d3f7; "
                               "border-radius: 3px; } "
                               "QToolButton#outlookButton:pressed { background: #2c4a92; }");
    else
        sheet = QStringLiteral("QToolBox { background: #808080; } QToolBox::tab { background: #c0c0c0; "
                               "border: 1px solid #606060; } QWidget#outlookGroup { background: #808080; } "
                               "QToolButton#outlookButton { color: white; border: 1px solid transparent; } "
                               "QToolButton#outlookButton:hover { background: #5c5c5c; border: 1px solid #d0d0d0; } "
                               "QToolButton#outlookButton:pressed { background: #4a4a4a; border: 1px solid #a0a0a0; }");
    setStyleSheet(sheet);
}

} // namespace vek
