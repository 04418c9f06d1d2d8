#include "platform/error.h"

#include <string_view>

namespace gradbin {

namespace {

const char* templateFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::CannotOpenFile:
      return "Cannot open file %s";
    case ErrorKind::BitmapNotValid:
      return "Bitmap image is not valid";
    case ErrorKind::UnknownExtension:
      return "Unknown picture file extension (.%s)";
    case ErrorKind::CannotCreateFile:
      return "Cannot create file %s";
    case ErrorKind::NotAnInteger:
      return "'%s' is not a valid integer value";
    case ErrorKind::PictureTooLarge:
      return "Bitmap image is too large";
    case ErrorKind::OutOfMemory:
      return "Out of memory";
    case ErrorKind::PictureNotValid:
      return "%s image is not valid";
    case ErrorKind::NotBilevel:
      return "The picture has colours other than black and white and cannot be saved as 1-bit";
    case ErrorKind::PageStepRefused:
      return "The step cannot run on this picture: %s";
    case ErrorKind::EmptyPicture:
      return "The picture has no pixels";
    case ErrorKind::TooLargeForFormat:
      return "The picture is too large for a %s";
    case ErrorKind::CannotEncode:
      return "Cannot encode the picture as %s";
    case ErrorKind::AnimationNotSupported:
      return "Animated %s pictures are not supported";
    case ErrorKind::CompressionFailed:
      return "Compression failed: %s";
    case ErrorKind::NoOneBitForm:
      return "%s files have no 1-bit form";
    case ErrorKind::TooManyPages:
      return "The file has more than %s pages";
    case ErrorKind::SeveralPages:
      return "%s files hold one page";
    case ErrorKind::DocumentNotValid:
      return "%s document is not valid";
    case ErrorKind::EncryptedDocument:
      return "The %s document is encrypted";
  }
  return "Unknown error";
}

}  // namespace

std::string messageFor(ErrorKind kind, const std::string& argument) {
  const std::string_view text = templateFor(kind);
  const auto at = text.find("%s");
  if (at == std::string_view::npos) return std::string(text);
  std::string message(text.substr(0, at));
  message += argument;
  message += text.substr(at + 2);
  return message;
}

Error::Error(ErrorKind kind, std::string argument)
    : std::runtime_error(messageFor(kind, argument)), kind_(kind), argument_(std::move(argument)) {}

}  // namespace gradbin
