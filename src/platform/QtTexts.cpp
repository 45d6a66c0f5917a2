#include "QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vek {

QTranslator *InstallQtTexts(QCoreApplication &app)
{
    auto *texts = new QTranslator(&app);
    // qt_zh_CN brings the catalogs of every Qt module installed with it.
    if (!texts->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(texts)) {
        delete texts;
        return nullptr;
    }
    return texts;
}

} // namespace vek
