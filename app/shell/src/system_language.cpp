#include "system_language.h"

#include <QLocale>

namespace qelshell {

Language SystemLanguage() {
    return QLocale::system().territory() == QLocale::Japan ? Language::Japanese : Language::English;
}

}  // namespace qelshell
