#include "ui/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace gradbin::ui {

namespace {

// Our texts are written in Ukrainian; the English ones come from the
// translation CMake compiles into the resources.
const QString kOurEnglish = QStringLiteral(":/i18n/gradbin_en.qm");
const QString kQtUkrainian = QStringLiteral("qtbase_uk");

std::unique_ptr<QTranslator>& installed() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

Language languageFor(const QStringList& uiLanguages) {
  if (!uiLanguages.isEmpty() && QLocale(uiLanguages.front()).language() == QLocale::English) {
    return Language::English;
  }
  return Language::Ukrainian;
}

void useLanguage(QCoreApplication& application, Language language) {
  std::unique_ptr<QTranslator>& translator = installed();
  if (translator) application.removeTranslator(translator.get());
  translator = std::make_unique<QTranslator>();
  bool loaded = false;
  if (language == Language::English) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    loaded = translator->load(kOurEnglish);
  } else {
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    loaded = translator->load(kQtUkrainian, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  }
  // Without the file the texts stay in their source language.
  if (loaded) application.installTranslator(translator.get());
}

}  // namespace gradbin::ui
