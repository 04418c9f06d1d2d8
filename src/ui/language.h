#pragma once

#include <QStringList>

class QCoreApplication;

namespace gradbin::ui {

enum class Language { Ukrainian, English };

// English when the first of the system's interface languages (as
// QLocale::uiLanguages() lists them) is English; Ukrainian for every other.
Language languageFor(const QStringList& uiLanguages);

// Makes every later window speak `language`: our English translation, or
// Qt's own Ukrainian texts for its dialogs and buttons. Replaces whatever an
// earlier call installed.
void useLanguage(QCoreApplication& application, Language language);

}  // namespace gradbin::ui
