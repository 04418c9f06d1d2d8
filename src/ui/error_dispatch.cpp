#include "ui/error_dispatch.h"

#include <QCoreApplication>
#include <QString>
#include <exception>
#include <new>

#include "platform/error.h"

namespace gradbin::ui {

namespace {

// The window's wording of the failures it added, in its language; nullptr
// for the quoted messages, which keep their texts in every language.
const char* windowTemplateFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::PictureNotValid:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Зображення %1 пошкоджене");
    case ErrorKind::NotBilevel:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors",
                               "На зображенні є кольори, крім чорного й білого: його не можна зберегти як 1-бітне");
    case ErrorKind::PageStepRefused:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Цей крок не можна виконати на цьому зображенні: %1");
    case ErrorKind::EmptyPicture:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Зображення не має жодного пікселя");
    case ErrorKind::TooLargeForFormat:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Зображення завелике для формату: %1");
    case ErrorKind::CannotEncode:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Не вдалося закодувати зображення як %1");
    case ErrorKind::AnimationNotSupported:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Анімовані зображення %1 не підтримуються");
    case ErrorKind::CompressionFailed:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Не вдалося стиснути дані: %1");
    case ErrorKind::NoOneBitForm:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Файли %1 не мають 1-бітної форми");
    case ErrorKind::TooManyPages:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Файл має понад %1 сторінок");
    case ErrorKind::SeveralPages:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Файли %1 вміщують лише одну сторінку");
    case ErrorKind::DocumentNotValid:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Документ %1 пошкоджений");
    case ErrorKind::EncryptedDocument:
      return QT_TRANSLATE_NOOP("gradbin::ui::Errors", "Документ %1 зашифрований");
    default:
      return nullptr;
  }
}

}  // namespace

std::string windowMessageFor(const Error& error) {
  const char* text = windowTemplateFor(error.kind());
  if (!text) return error.what();
  const QString message = QCoreApplication::translate("gradbin::ui::Errors", text);
  if (!message.contains(QLatin1String("%1"))) return message.toStdString();
  return message.arg(QString::fromStdString(error.argument())).toStdString();
}

std::string messageForCurrentException() {
  try {
    throw;
  } catch (const Error& error) {
    return windowMessageFor(error);
  } catch (const std::bad_alloc&) {
    return messageFor(ErrorKind::OutOfMemory, "");
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    // Nothing may escape into the event loop, whatever was thrown.
    return "Unknown error";
  }
}

std::string displayText(const std::string& message) {
  const std::u32string text = QString::fromStdString(message).toStdU32String();
  if (text.empty()) return message;
  // A malformed ending reads as U+FFFD, neither letter nor digit.
  const char32_t last = text.back();
  return QChar::isLetter(last) || QChar::isDigit(last) ? message + "." : message;
}

void runCommand(UserPrompts& prompts, const std::function<void()>& command) {
  std::string message;
  try {
    command();
    return;
  } catch (...) {
    message = messageForCurrentException();
  }
  // Shown outside the handler, so that the exception is gone while the box runs.
  prompts.showError(displayText(message));
}

}  // namespace gradbin::ui
