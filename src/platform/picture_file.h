#pragma once

#include <string>

#include "platform/bitmap.h"

namespace gradbin {

// Loads a picture by file name. The format is chosen by the extension alone,
// ignoring case: ".bmp" and ".dib". Throws Error with UnknownExtension,
// CannotOpenFile, BitmapNotValid or PictureTooLarge.
Bitmap loadPicture(const std::string& fileName);

// Saves BMP data whatever the extension. Writes a temporary file in the same
// folder and renames it over the target, so a failure leaves the old file as
// it was. Throws Error(CannotCreateFile).
void savePicture(const Bitmap& bitmap, const std::string& fileName);

}  // namespace gradbin
