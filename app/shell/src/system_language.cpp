/*
 * Picks the run's language from the system locale's territory, and installs Qt's own Japanese
 * translations only for a Japanese run.
 */
#include "system_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qelshell {

Language SystemLanguage() {
    return QLocale::system().territory() == QLocale::Japan ? Language::Japanese : Language::English;
}

void InstallQtTranslations(Language language) {
    if (language != Language::Japanese) return;
    // The translator is parented to the application so it outlives this call; it is deleted when
    // the file does not load.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace qelshell
