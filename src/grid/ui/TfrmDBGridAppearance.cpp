// A grid window's fonts and the choice of its columns, both kept per resource.
#include "TfrmDBGrid.h"

#include "TfrmFont.h"
#include "TfrmGridField.h"

#include "grid/ViewChoice.h"
#include "platform/IniFile.h"
#include "platform/ui/StoredColor.h"

#include <QHeaderView>
#include <QTableView>

namespace vek {

namespace {

// The widget's font and text colour as the settings give them; a style name that is
// none of the four leaves the style as it was.
void applyTo(QWidget &w, const GridFont &chosen, QPalette::ColorRole role)
{
    QFont font = w.font();
    font.setFamily(chosen.name);
    font.setPointSize(chosen.size);
    if (const std::optional<GridFonts::Style> style = GridFonts::styleFromName(chosen.style)) {
        font.setBold(style->bold);
        font.setItalic(style->italic);
    }
    w.setFont(font);
    QPalette palette = w.palette();
    palette.setColor(role, ColorFromStored(chosen.color));
    w.setPalette(palette);
}

} // namespace

void TfrmDBGrid::applyGridFonts()
{
    applyTo(*m_table, GridFonts::read(m_ctx.ini, resourceTitle(), GridFonts::Part::Cells), QPalette::Text);
    applyTo(*m_table->horizontalHeader(), GridFonts::read(m_ctx.ini, resourceTitle(), GridFonts::Part::Titles),
            QPalette::ButtonText);
    // Rows follow the cell font.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
}

bool TfrmDBGrid::chooseGridFont(GridFonts::Part part)
{
    TfrmFont dialog(GridFonts::read(m_ctx.ini, resourceTitle(), part), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!GridFonts::write(m_ctx.ini, resourceTitle(), part, dialog.chosen()))
        m_ctx.prompter.warning(QStringLiteral("字体设置未能保存：%1").arg(m_ctx.ini.lastError()));
    applyGridFonts();
    return true;
}

bool TfrmDBGrid::chooseView()
{
    QList<ViewChoice::Field> fields;
    for (const GridField &f : m_session->fields())
        fields.append({f.name, f.caption});
    TfrmGridField dialog(m_ctx.ini, m_ctx.prompter, resourceTitle(), fields, true, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    applyColumns();
    return true;
}

} // namespace vek
