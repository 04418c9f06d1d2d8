#pragma once

#include <string>

#include "image/working_image.h"
#include "platform/picture_formats.h"

namespace gradbin {

// Opens `fileName` completely before replacing anything: on failure the
// picture in work, CurrentFile included, stays as it was. An empty name does
// nothing.
void openPicture(WorkingImage& image, const std::string& fileName);

// Opens the picture read from an open descriptor (standard input, a pipe) to
// its end; `name` stands for it in CurrentFile and in messages. As
// openPicture, nothing changes on failure.
void openPictureFromStream(WorkingImage& image, int fd, const std::string& name);

// Reloads CurrentFile, discarding all processing. A file whose size or format
// changed on disk is opened fully. With no picture open it fails with the
// loader's message about the missing extension; on failure nothing changes.
void refreshPicture(WorkingImage& image);

// Writes the display image to `fileName` (atomically), in the format its
// extension names. Does nothing for an empty name or when no picture is open.
void savePictureAs(const WorkingImage& image, const std::string& fileName, const SaveOptions& options = {});

}  // namespace gradbin
