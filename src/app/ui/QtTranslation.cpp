/*
 * Loads Qt's own Chinese message catalogue and hands it to the running application.
 */
#include "app/ui/QtTranslation.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtTranslation()
{
    // Parented to the application, since installTranslator() does not take ownership and the
    // translator must outlive this call.
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)) {
        qDebug() << "no Chinese translation of Qt's own texts in" << folder;
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
