#include "platform/QtTexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace vek;

// The file dialog a user saves an export with, and the standard buttons, speak Chinese
// once the program has installed Qt's own texts; uninstalled, Qt's English is back.
TEST(QtTexts, QtsOwnDialogsSpeakChinese)
{
    const QString catalog = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm");
    if (!QFileInfo::exists(catalog))
        GTEST_SKIP() << "Qt's translations are not installed (scripts/deps.sh installs them)";
    const QString english = QStringLiteral("File &name:");
    ASSERT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), english);
    QTranslator *texts = InstallQtTexts(*QCoreApplication::instance());
    ASSERT_NE(texts, nullptr);
    const QString name = QCoreApplication::translate("QFileDialog", "File &name:");
    EXPECT_NE(name, english);
    EXPECT_TRUE(name.contains(QStringLiteral("文件"))) << name.toStdString();
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QCoreApplication::removeTranslator(texts);
    delete texts;
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), english);
}
