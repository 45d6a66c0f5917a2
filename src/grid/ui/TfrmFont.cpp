/*
 * Builds the font dialog: three edit boxes, each above a list whose click copies the picked item
 * into it, and a colour button that keeps the colour as the stored integer. Clicking a font name
 * also refills the size list through fillSizes, which asks QFontDatabase whether that family
 * scales smoothly. The constructor loads the current font into the boxes. chosen() reads the boxes
 * back into a fresh GridFont, keeping its defaults where the name is blank or the size is out of
 * range.
 */
#include "TfrmFont.h"

#include "platform/ui/StoredColor.h"
#include "platform/ui/DialogButtons.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// The list is created without a parent and is owned by the page only once the grid layout adds it.
// The connection uses edit as its context, so it ends when the edit box is destroyed.
QListWidget *listUnder(QLineEdit *edit, const char *name)
{
    auto *list = new QListWidget;
    list->setObjectName(QLatin1String(name));
    // A click copies the item into the box above the list.
    QObject::connect(list, &QListWidget::itemClicked, edit, [edit](QListWidgetItem *item) { edit->setText(item->text()); });
    return list;
}

} // namespace

TfrmFont::TfrmFont(const GridFont &current, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("字体设置"));
    auto *tabs = new QTabWidget;
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("字体"));
    auto *grid = new QGridLayout(page);

    m_nameEdit = new QLineEdit;
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_styleEdit = new QLineEdit;
    m_styleEdit->setObjectName(QStringLiteral("styleEdit"));
    m_sizeEdit = new QLineEdit;
    m_sizeEdit->setObjectName(QStringLiteral("sizeEdit"));
    m_names = listUnder(m_nameEdit, "nameList");
    m_styles = listUnder(m_styleEdit, "styleList");
    m_sizes = listUnder(m_sizeEdit, "sizeList");
    // The names come from the fonts installed on the machine, so the list differs between systems.
    m_names->addItems(QFontDatabase::families());
    m_styles->addItems(GridFonts::styleNames());
    grid->addWidget(new QLabel(QStringLiteral("字体")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("字形")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("字号")), 0, 2);
    grid->addWidget(m_nameEdit, 1, 0);
    grid->addWidget(m_styleEdit, 1, 1);
    grid->addWidget(m_sizeEdit, 1, 2);
    grid->addWidget(m_names, 2, 0);
    grid->addWidget(m_styles, 2, 1);
    grid->addWidget(m_sizes, 2, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    grid->addWidget(new QLabel(QStringLiteral("字体颜色")), 3, 0);
    m_colorButton = new QPushButton;
    m_colorButton->setObjectName(QStringLiteral("colorButton"));
    grid->addWidget(m_colorButton, 3, 1);
    // A cancelled colour dialog returns an invalid colour, so m_color and the button keep their
    // old value.
    connect(m_colorButton, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(ColorFromStored(m_color), this, QStringLiteral("字体颜色"));
        if (c.isValid())
            setColor(qint32(StoredFromColor(c)));
    });
    // The name list has two click handlers: the one from listUnder copies the name into the box,
    // and this one rebuilds the size list for that family.
    connect(m_names, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { fillSizes(item->text()); });

    const DialogButtons buttons = OkCancelButtons(QStringLiteral("确认"));
    connect(buttons.box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons.box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons.box);

    // The current font; a style that is none of the four is not shown.
    m_nameEdit->setText(current.name);
    if (GridFonts::styleFromName(current.style))
        m_styleEdit->setText(current.style.trimmed());
    m_sizeEdit->setText(QString::number(current.size));
    // Qt::MatchFixedString compares whole strings without regard to case, so "arial" selects an
    // installed "Arial".
    const QList<QListWidgetItem *> same = m_names->findItems(current.name, Qt::MatchFixedString);
    if (!same.isEmpty())
        m_names->setCurrentItem(same.first());
    // Sizes are filled for the current name even when it is not an installed family; fillSizes
    // then treats it as scalable.
    fillSizes(current.name);
    setColor(current.color);
    resize(460, 340);
}

void TfrmFont::fillSizes(const QString &family)
{
    QList<int> own;
    // A family the database does not list counts as scalable. Such a family, and a non-scalable
    // one with no point sizes of its own, both get the generic size choices.
    const bool scalable = QFontDatabase::isSmoothlyScalable(family) || !QFontDatabase::families().contains(family);
    if (!scalable)
        own = QFontDatabase::pointSizes(family);
    m_sizes->clear();
    for (int s : GridFonts::sizeChoices(scalable || own.isEmpty(), own))
        m_sizes->addItem(QString::number(s));
}

void TfrmFont::setColor(qint32 color)
{
    m_color = color;
    // The button shows the colour as its background, using the colour's #rrggbb name.
    m_colorButton->setStyleSheet(QStringLiteral("background-color: %1").arg(ColorFromStored(color).name()));
}

GridFont TfrmFont::chosen() const
{
    GridFont f;
    // A blank name box keeps the default name of a fresh GridFont rather than producing an empty
    // name.
    f.name = m_nameEdit->text().trimmed().isEmpty() ? f.name : m_nameEdit->text().trimmed();
    f.style = m_styleEdit->text().trimmed(); // any other text leaves the style as it was
    bool ok = false;
    const int size = m_sizeEdit->text().trimmed().toInt(&ok);
    // Only 1 to 1638 is taken. For example "12" gives 12, while "0", "2000" or "abc" leave the
    // fresh GridFont's default size.
    if (ok && size > 0 && size <= 1638)
        f.size = size;
    f.color = m_color;
    return f;
}

} // namespace vek
