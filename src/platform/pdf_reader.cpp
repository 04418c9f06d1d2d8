// PDF pages as pictures. qpdf reads the file's structure and hands over a
// scan's image data as stored; poppler, the renderer of the common Linux
// viewers, draws every other page as they show it.

#include <new>
#include <set>
#include <string>

#include "platform/limits.h"
#include "platform/orientation.h"
#include "platform/pdf_parts.h"
#include "platform/picture_formats.h"

namespace gradbin {

namespace {

using pdf::notValid;

// A page tree deeper than this, or of more nodes between its pages, is no
// writer's.
constexpr int kMaxTreeDepth = 64;
constexpr std::int64_t kMaxTreeNodes = 4 * kMaxPages;

struct TreeWalk {
  std::set<QPDFObjGen> ancestors;
  std::int64_t pages = 0;
  std::int64_t nodes = 0;
};

// Counts the pages the tree holds as qpdf would list them, stopping past
// the limits, so that a small file whose tree names one node many times over
// is refused before any list of its pages is made.
void countPages(QPDFObjectHandle node, int depth, TreeWalk& walk) {
  if (depth > kMaxTreeDepth || !node.isDictionary() || ++walk.nodes > kMaxTreeNodes) notValid();
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (!kids.isArray()) {
    if (++walk.pages > kMaxPages) throw Error(ErrorKind::TooManyPages, std::to_string(kMaxPages));
    return;
  }
  const QPDFObjGen id = node.getObjGen();
  if (id.isIndirect() && !walk.ancestors.insert(id).second) notValid();  // a loop
  for (int i = 0; i < kids.getArrayNItems(); ++i) countPages(kids.getArrayItem(i), depth + 1, walk);
  if (id.isIndirect()) walk.ancestors.erase(id);
}

Bitmap readPage(const std::optional<pdf::PlacedImage>& placed, int index, const PageRequest& request,
                pdf::PageRenderer& renderer) {
  if (placed) {
    if (std::optional<Bitmap> stored = pdf::decodedImage(placed->image, placed->setsColour)) {
      Bitmap upright =
          placed->orientation == kUpright ? std::move(*stored) : orientedBitmap(*stored, placed->orientation);
      upright.setResolution(placed->resolution);
      return upright;
    }
    // An image in a form we do not decode, rendered at its own pixels.
    return renderer.render(index, placed->resolution);
  }
  return renderer.render(index, {request.renderDpi, request.renderDpi});
}

std::vector<Bitmap> readPages(std::span<const std::uint8_t> file, const PageRequest& request,
                              std::size_t* total) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  // A damaged file is refused rather than guessed at.
  qpdf.setAttemptRecovery(false);
  qpdf.processMemoryFile("PDF", reinterpret_cast<const char*>(file.data()), file.size());
  if (qpdf.isEncrypted()) throw Error(ErrorKind::EncryptedDocument, "PDF");
  QPDFObjectHandle tree = qpdf.getRoot().getKey("/Pages");
  TreeWalk walk;
  countPages(tree, 0, walk);
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(qpdf).getAllPages();
  if (pages.empty() || pages.size() > std::size_t(kMaxPages)) notValid();
  if (total) *total = pages.size();
  // Which pages are scans is settled for every page, in page order, before
  // any is read: qpdf resolves the objects of a damaged file in the order
  // they are asked for, and a page read alone must be the page read among
  // all.
  std::vector<std::optional<pdf::PlacedImage>> scans;
  for (QPDFPageObjectHelper& page : pages) scans.push_back(pdf::scannedImageOf(page));
  pdf::PageRenderer renderer(file);
  std::vector<Bitmap> pictures;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    if (request.only && *request.only != index) continue;
    pictures.push_back(readPage(scans[index], int(index), request, renderer));
  }
  return pictures;
}

}  // namespace

std::vector<Bitmap> readPdfPages(std::span<const std::uint8_t> file, const PageRequest& request,
                                 std::size_t* total) try {
  return readPages(file, request, total);
} catch (const Error&) {
  throw;
} catch (const std::bad_alloc&) {
  throw Error(ErrorKind::OutOfMemory);
} catch (const QPDFExc& error) {
  if (error.getErrorCode() == qpdf_e_password) throw Error(ErrorKind::EncryptedDocument, "PDF");
  notValid();
} catch (const std::exception&) {
  notValid();
}

}  // namespace gradbin
