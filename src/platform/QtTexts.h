#pragma once

class QCoreApplication;
class QTranslator;

namespace vek {

// Qt's own texts (the file, colour and font dialogs, standard buttons, a text box's
// pop-up menu) in Chinese, as the rest of the program speaks. The translator installed
// (owned by app), or nullptr when the translations are not installed: Qt's English stays.
QTranslator *InstallQtTexts(QCoreApplication &app);

} // namespace vek
