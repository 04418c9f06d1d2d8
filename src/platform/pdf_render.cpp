// Pages drawn rather than scanned, rendered by poppler.

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/bilevel.h"
#include "platform/limits.h"
#include "platform/pdf_parts.h"

namespace gradbin::pdf {

namespace {

// poppler reports every oddity of a file on stderr unless told otherwise.
void silencePoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

constexpr double kPointsPerInch = 72;

// The rendered size of a side, rounded up as poppler may round it.
double pixelsAlong(double points, double dpi) { return std::ceil(points * dpi / kPointsPerInch) + 1; }

}  // namespace

struct PageRenderer::Document {
  std::unique_ptr<poppler::document> document;
};

PageRenderer::PageRenderer(std::span<const std::uint8_t> file) : file_(file) {}
PageRenderer::~PageRenderer() = default;

Bitmap PageRenderer::render(int index, Resolution resolution) {
  if (!(resolution.known() && std::isfinite(resolution.x) && std::isfinite(resolution.y))) notValid();
  if (!document_) {
    silencePoppler();
    if (file_.size() > std::size_t(INT_MAX)) throw Error(ErrorKind::PictureTooLarge);
    document_ = std::make_unique<Document>();
    document_->document.reset(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(file_.data()), int(file_.size())));
    if (!document_->document || document_->document->is_locked()) notValid();
  }
  poppler::document& document = *document_->document;
  if (index >= document.pages()) notValid();
  const std::unique_ptr<poppler::page> page(document.create_page(index));
  if (!page) notValid();
  // Checked before rendering, whichever way the page is turned.
  const poppler::rectf box = page->page_rect(poppler::crop_box);
  const double densest = std::max(resolution.x, resolution.y);
  const double across = pixelsAlong(box.width(), densest), down = pixelsAlong(box.height(), densest);
  if (!(across <= double(kMaxPictureSide) && down <= double(kMaxPictureSide) &&
        across * down <= double(kMaxPicturePixels))) {
    throw Error(ErrorKind::PictureTooLarge);
  }

  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_bgr24);
  const poppler::image image = renderer.render_page(page.get(), resolution.x, resolution.y);
  if (!image.is_valid() || image.format() != poppler::image::format_bgr24 || image.width() <= 0 ||
      image.height() <= 0 || image.bytes_per_row() < image.width() * 3) {
    notValid();
  }
  Bitmap rendered(image.width(), image.height(), PixelFormat::Rgb24);
  const std::size_t rowBytes = std::size_t(image.width()) * 3;
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(rendered.mutableRow(y),
                image.const_data() + std::size_t(image.bytes_per_row()) * std::size_t(y), rowBytes);
  }
  rendered.setResolution(resolution);
  if (std::optional<Bitmap> compact = compactForm(rendered)) return std::move(*compact);
  return rendered;
}

}  // namespace gradbin::pdf
