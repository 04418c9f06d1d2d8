#pragma once

#include <stdexcept>
#include <string>

namespace gradbin {

// Every failure the user can meet, one kind each. The message texts live in
// one table (error.cpp); code and tests deal in kinds.
enum class ErrorKind {
  CannotOpenFile,    // argument: file name
  BitmapNotValid,    // no argument
  UnknownExtension,  // argument: the extension without its dot
  CannotCreateFile,  // argument: file name
  NotAnInteger,      // argument: the text that failed
  PictureTooLarge,   // no argument: a valid file beyond our limits (limits.h)
  OutOfMemory,       // no argument
  PictureNotValid,   // argument: the format's name ("PNG"): a damaged file of that format
  NotBilevel,        // no argument: a 1-bit save of a picture with other colours
  PageStepRefused,   // argument: why the picture does not suit a page step
  EmptyPicture,      // no argument: a picture of no pixels, where there must be something to work on
  TooLargeForFormat,  // argument: "WebP file, at most 16383 pixels a side": a picture the format cannot hold
  CannotEncode,       // argument: the format's name: its encoder failed
  AnimationNotSupported,  // argument: the format's name
  CompressionFailed,  // argument: what the compressor said
  NoOneBitForm,      // argument: the format's name: a 1-bit save into a format without 1-bit files
  TooManyPages,      // argument: the most pages read (limits.h)
  SeveralPages,      // argument: the format's name: several pages into a format that holds one
  DocumentNotValid,  // argument: the format's name ("PDF"): a damaged document
  EncryptedDocument,  // argument: the format's name: a document we may not read without its password
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, std::string argument = {});

  ErrorKind kind() const noexcept { return kind_; }
  const std::string& argument() const noexcept { return argument_; }

 private:
  ErrorKind kind_;
  std::string argument_;
};

// The message text for a kind, with the argument in place of "%s".
std::string messageFor(ErrorKind kind, const std::string& argument);

}  // namespace gradbin
