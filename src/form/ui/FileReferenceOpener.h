#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

class QAction;
class QWidget;

namespace vek {

class Prompter;

// Opens what a file-reference field holds (a file or folder, a web or mail address) on a
// double click in its control or by the popup command "打开文件或目录(&O)"
// ("openFileAction"): through open, the desktop in the program and a stand-in in tests.
// Owned by the control; text gives the control's current text.
class FileReferenceOpener : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<bool(const QUrl &)>;

    FileReferenceOpener(QWidget *control, std::function<QString()> text, QStringList baseDirs, Prompter &prompter,
                        Opener open);

    QAction *action() const { return m_action; }
    // Opens the control's text; false when there is none or it could not be opened.
    bool openNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    QAction *m_action;
    std::function<QString()> m_text;
    QStringList m_baseDirs;
    Prompter &m_prompter;
    Opener m_open;
};

} // namespace vek
