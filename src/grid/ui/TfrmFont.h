#pragma once

#include "grid/GridFonts.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vek {

// "字体设置": a grid's cell or title font. Three lists (font names, the four style
// names, sizes) each under an edit box a click on the list fills, and a colour button.
// The size list follows the chosen font.
//
// objectNames: edits "nameEdit", "styleEdit", "sizeEdit"; lists "nameList", "styleList",
// "sizeList"; "colorButton", "okButton", "cancelButton".
class TfrmFont : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFont(const GridFont &current, QWidget *parent = nullptr);

    // The font the boxes show (the size box's text as it stands; 8 when it is no number).
    GridFont chosen() const;
    qint32 color() const { return m_color; }
    void setColor(qint32 color);
    QListWidget *sizeList() const { return m_sizes; }

private:
    void fillSizes(const QString &family);

    QLineEdit *m_nameEdit, *m_styleEdit, *m_sizeEdit;
    QListWidget *m_names, *m_styles, *m_sizes;
    QPushButton *m_colorButton;
    qint32 m_color = 0;
};

} // namespace vek
