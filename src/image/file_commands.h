#pragma once

#include <cstddef>
#include <string>

#include "image/working_image.h"
#include "platform/picture_formats.h"

namespace gradbin {

// Whether a display image is built. The window shows one; a batch run has
// nothing to show, and without it the picture takes a third less memory and
// no copy to the display: the transfers leave the empty display image alone
// and Save as writes the work image, which after every command holds the
// same picture.
enum class DisplayUse { Shown, NotNeeded };

// Opens `fileName` completely before replacing anything: on failure the
// picture in work, CurrentFile included, stays as it was. An empty name does
// nothing.
void openPicture(WorkingImage& image, const std::string& fileName, DisplayUse display = DisplayUse::Shown);

// Which page of its file the picture in work is (from 0), and how many pages
// the file has.
struct PagePlace {
  std::size_t index = 0;
  std::size_t count = 1;
};

// Opens page `page` (from 0) of `fileName` as openPicture opens a file; only
// that page is read and kept. A file that has fewer pages by now opens its
// last. A file of no pages is refused with Error(EmptyPicture); on failure
// nothing changes.
PagePlace openPicturePage(WorkingImage& image, const std::string& fileName, std::size_t page,
                          DisplayUse display = DisplayUse::Shown);

// The name of page `number` (from 1) of `pages` saved a file a page:
// NAME-001.EXT, NAME-002.EXT, …, with as many digits as the last page's
// number needs, at least three; `fileName` itself when there is one page.
std::string pageFileName(const std::string& fileName, std::size_t number, std::size_t pages);

// Opens the picture read from an open descriptor (standard input, a pipe) to
// its end; `name` stands for it in CurrentFile and in messages. As
// openPicture, nothing changes on failure.
void openPictureFromStream(WorkingImage& image, int fd, const std::string& name,
                           DisplayUse display = DisplayUse::Shown);

// Makes `picture`, read from `name` by the caller (one page of a file of
// several), the picture in work, as openPicture does with a file it reads.
void openBitmap(WorkingImage& image, const std::string& name, Bitmap picture,
                DisplayUse display = DisplayUse::Shown);

// Reloads CurrentFile, discarding all processing. A file whose size or format
// changed on disk is opened fully. With no picture open it fails with the
// loader's message about the missing extension; on failure nothing changes.
void refreshPicture(WorkingImage& image);

// Writes the display image to `fileName` (atomically), in the format its
// extension names; the work image when the picture was opened without a
// display image. Does nothing for an empty name or when no picture is open.
void savePictureAs(const WorkingImage& image, const std::string& fileName, const SaveOptions& options = {});

// Gives the picture in work `resolution` when its file said none; a
// resolution the file gave stays.
void assumeResolution(WorkingImage& image, const Resolution& resolution);

// What Save as writes: the display image, or the work image when the picture
// was opened without a display image.
const Bitmap& savedPicture(const WorkingImage& image);

}  // namespace gradbin
