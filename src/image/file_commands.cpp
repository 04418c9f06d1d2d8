#include "image/file_commands.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/picture_file.h"

namespace gradbin {

namespace {

constexpr std::size_t kPageDigits = 3;

// Builds the whole new state aside, so that nothing in work changes unless
// every step succeeded.
WorkingImage openedState(const std::string& fileName, Bitmap picture, DisplayUse display) {
  WorkingImage opened;
  opened.CurrentFile = fileName;
  opened.ImageWidth = picture.width();
  opened.ImageHeight = picture.height();
  opened.PixelGrid = PixelGrid(opened.ImageWidth, opened.ImageHeight);
  if (display == DisplayUse::NotNeeded) {
    opened.WorkImage = std::move(picture);
    TransferGrid(opened, GridDirection::Load);
    return opened;
  }
  opened.DisplayImage = std::move(picture);
  // A work image of the same shape, filled row by row on all threads: the
  // first touch of fresh memory is what a large copy costs most.
  const Bitmap& shown = opened.DisplayImage;
  opened.WorkImage = Bitmap(shown.width(), shown.height(), shown.format(), shown.colorTable(), shown.masks());
  opened.WorkImage.setResolution(shown.resolution());
  CopyImage(opened, CopyDirection::ToWork);
  TransferGrid(opened, GridDirection::Load);
  return opened;
}

}  // namespace

void openPicture(WorkingImage& image, const std::string& fileName, DisplayUse display) {
  if (fileName.empty()) return;
  image = openedState(fileName, loadPicture(fileName), display);
}

PagePlace openPicturePage(WorkingImage& image, const std::string& fileName, std::size_t page,
                          DisplayUse display) {
  std::size_t count = 0;
  std::vector<Bitmap> pages = loadPicturePages(fileName, PageRequest{.only = page}, &count);
  if (pages.empty() && count > 0) {
    // The file lost pages since it was opened.
    page = count - 1;
    pages = loadPicturePages(fileName, PageRequest{.only = page}, &count);
  }
  if (pages.empty()) throw Error(ErrorKind::EmptyPicture);
  image = openedState(fileName, std::move(pages.front()), display);
  return {page, count};
}

std::string pageFileName(const std::string& fileName, std::size_t number, std::size_t pages) {
  if (pages == 1) return fileName;
  const std::filesystem::path path(fileName);
  // So that the files list in page order.
  const std::size_t digits = std::max(kPageDigits, std::to_string(pages).size());
  std::string counter = std::to_string(number);
  counter.insert(0, digits - std::min(digits, counter.size()), '0');
  std::filesystem::path numbered = path;
  numbered.replace_filename(path.stem().string() + "-" + counter + path.extension().string());
  return numbered.string();
}

void openBitmap(WorkingImage& image, const std::string& name, Bitmap picture, DisplayUse display) {
  image = openedState(name, std::move(picture), display);
}

void openPictureFromStream(WorkingImage& image, int fd, const std::string& name, DisplayUse display) {
  image = openedState(name, loadPictureFromStream(fd, name), display);
}

void refreshPicture(WorkingImage& image) {
  Bitmap picture = loadPicture(image.CurrentFile);
  const Bitmap& work = image.WorkImage;
  const bool sameShape = picture.width() == image.ImageWidth && picture.height() == image.ImageHeight &&
                         picture.format() == work.format() && picture.colorTable() == work.colorTable() &&
                         picture.masks() == work.masks() && image.PixelGrid.width() == image.ImageWidth &&
                         image.PixelGrid.height() == image.ImageHeight;
  if (!sameShape) {
    image = openedState(image.CurrentFile, std::move(picture), DisplayUse::Shown);
    return;
  }
  image.DisplayImage = std::move(picture);
  CopyImage(image, CopyDirection::ToWork);
  TransferGrid(image, GridDirection::Load);
}

void savePictureAs(const WorkingImage& image, const std::string& fileName, const SaveOptions& options) {
  if (fileName.empty() || !image.isOpen()) return;
  savePicture(savedPicture(image), fileName, options);
}

const Bitmap& savedPicture(const WorkingImage& image) {
  const bool shown = !image.DisplayImage.empty() || image.WorkImage.empty();
  return shown ? image.DisplayImage : image.WorkImage;
}

void assumeResolution(WorkingImage& image, const Resolution& resolution) {
  for (Bitmap* picture : {&image.DisplayImage, &image.WorkImage}) {
    if (!picture->empty() && !picture->resolution().known()) picture->setResolution(resolution);
  }
}

}  // namespace gradbin
