/*
 * Wires a control's double clicks and context menu to opening the file or address its text names,
 * through OpenDocument with the given base folders and opener.
 */
#include "FileReferenceOpener.h"

#include "grid/DocumentLink.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

namespace vek {

FileReferenceOpener::FileReferenceOpener(QWidget *control, std::function<QString()> text, QStringList baseDirs,
                                         Prompter &prompter, Opener open)
    : QObject(control), m_control(control), m_text(std::move(text)), m_baseDirs(std::move(baseDirs)),
      m_prompter(prompter), m_open(std::move(open))
{
    m_action = new QAction(QStringLiteral("打开文件或目录(&O)"), this);
    m_action->setObjectName(QStringLiteral("openFileAction"));
    // The popup command and the double click both end in openNow.
    connect(m_action, &QAction::triggered, this, [this] { openNow(); });
    control->installEventFilter(this);
    // An editable combo box gets its clicks in its line edit.
    if (auto *box = qobject_cast<QComboBox *>(control); box && box->lineEdit())
        box->lineEdit()->installEventFilter(this);
}

bool FileReferenceOpener::openNow()
{
    const QString text = m_text().trimmed();
    // A blank text opens nothing and returns false before OpenDocument is reached.
    if (text.isEmpty())
        return false;
    return OpenDocument(text, m_baseDirs, m_prompter, m_open);
}

bool FileReferenceOpener::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        openNow();
        // The double click is consumed even when nothing opened, so the control does not also act
        // on it.
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // A line edit keeps its standard edit commands above the open command. Any other control
        // gets a menu holding that command alone.
        QMenu *menu = edit ? edit->createStandardContextMenu() : new QMenu(m_control);
        // Each menu deletes itself on close, so repeated popups do not accumulate menus.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (!menu->isEmpty())
            menu->addSeparator();
        menu->addAction(m_action);
        menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vek
