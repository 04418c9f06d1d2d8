#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/picture_formats.h"

namespace gradbin {

// Loads a picture by file name. The format is the one its first bytes show,
// whatever the extension; a file that starts like no format is refused, from
// those bytes alone, as its extension's format (UnknownExtension for a name
// that has none of ours). A zero-length BMP is an empty picture. A name that
// cannot be opened, or a folder or device, is CannotOpenFile. Throws Error with
// UnknownExtension, CannotOpenFile, BitmapNotValid, PictureNotValid or
// PictureTooLarge.
Bitmap loadPicture(const std::string& fileName);

// Reads a whole picture from an open descriptor (standard input, a pipe) to
// its end, within the size limits; the format is known by its signature.
// `name` stands for the source in messages.
Bitmap loadPictureFromStream(int fd, const std::string& name);

// Decodes a picture held in memory, its format known by its signature.
Bitmap readPicture(std::span<const std::uint8_t> bytes);

// Every page of a picture file or stream, in order: all the pages of a TIFF
// or PDF, the one picture of any other format. As loadPicture and
// loadPictureFromStream, with Error(TooManyPages) besides. `total` receives
// the number of pages the file has.
std::vector<Bitmap> loadPicturePages(const std::string& fileName, const PageRequest& request = {},
                                     std::size_t* total = nullptr);
std::vector<Bitmap> loadPicturePagesFromStream(int fd, const std::string& name, const PageRequest& request = {},
                                               std::size_t* total = nullptr);

// Encodes the picture in `format` to memory. Throws Error(TooLargeForFormat)
// beyond the format's largest side, Error(EmptyPicture), Error(CannotEncode),
// Error(NotBilevel), Error(OutOfMemory).
std::vector<std::uint8_t> encodePicture(const Bitmap& bitmap, PictureFormat format,
                                        const SaveOptions& options = {});

// Throws Error(NoOneBitForm) when `options` ask for a 1-bit file of a format
// that has none (JPEG, WebP); encodePicture and savePicture refuse so before
// anything is written.
void refuseOneBitWithout(PictureFormat format, const SaveOptions& options);

// Saves in the format the extension names; an unknown extension is refused
// with Error(UnknownExtension) before anything is written. Writes a temporary
// file in the same folder and renames it over the target, so a failure leaves
// the old file as it was. Throws Error(NotBilevel), Error(OutOfMemory), or
// Error(CannotCreateFile) with the name and why: "NAME: The picture is too
// large for a WebP file, ...", "NAME: No space left on device".
void savePicture(const Bitmap& bitmap, const std::string& fileName, const SaveOptions& options = {});

// Several pages into one file, or one page as encodePicture and savePicture
// write it. Only TIFF and PDF hold several: any other format is refused with
// Error(SeveralPages) before anything is written.
std::vector<std::uint8_t> encodePicturePages(std::span<const Bitmap* const> pages, PictureFormat format,
                                             const SaveOptions& options = {});
void savePicturePages(std::span<const Bitmap* const> pages, const std::string& fileName,
                      const SaveOptions& options = {});

}  // namespace gradbin
