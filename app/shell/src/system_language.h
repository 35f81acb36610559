// The run's language from the system locale.
#pragma once

#include "language.h"

namespace qelshell {

// Japanese exactly when the system locale's country is Japan (a Japanese-language locale of
// another country stays English). Qt takes the locale from LC_ALL / LC_MESSAGES / LANG.
Language SystemLanguage();

// Qt's own texts (the OK / Cancel / Yes / No buttons of message boxes and dialogs) in the run's
// language; the English texts stay when Qt's translations are not installed.
void InstallQtTranslations(Language language);

}  // namespace qelshell
