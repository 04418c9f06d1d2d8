// Whether a page is a scan: its content draws one image XObject over the
// whole page and nothing else.

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/pdf_parts.h"

namespace gradbin::pdf {

namespace {

// [a b c d e f]: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// `first` applied, then `then`.
Matrix followedBy(const Matrix& first, const Matrix& then) {
  return {first.a * then.a + first.b * then.c,          first.a * then.b + first.b * then.d,
          first.c * then.a + first.d * then.c,          first.c * then.b + first.d * then.d,
          first.e * then.a + first.f * then.c + then.e, first.e * then.b + first.f * then.d + then.f};
}

// Operators that change nothing an opaque image draws.
const std::set<std::string> kHarmlessOperators{"w",   "J",   "j",   "M",  "d",  "ri", "i",
                                               "BMC", "BDC", "EMC", "MP", "DP", "BX", "EX"};
// Operators that set a colour: they matter only to an image mask.
const std::set<std::string> kColourOperators{"CS", "cs", "SC", "SCN", "sc", "scn",
                                             "G",  "g",  "RG", "rg",  "K",  "k"};

// A graphics state nested deeper than any writer needs is not a scan.
constexpr std::size_t kMaxSavedStates = 64;

// Follows the content stream, keeping the current matrix, until it draws.
class ContentWalk : public QPDFObjectHandle::ParserCallbacks {
 public:
  void handleObject(QPDFObjectHandle object) override {
    if (drawsOther) return;
    if (object.isInlineImage()) {
      drawsOther = true;
    } else if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    } else {
      take(object.getOperatorValue());
    }
    operands_.clear();
  }
  void handleEOF() override {}

  bool drawsOther = false;
  bool setsColour = false;
  std::optional<std::string> image;  // the XObject drawn, by its resource name
  Matrix imageMatrix;

 private:
  void take(const std::string& op) {
    if (op == "q") {
      if (saved_.size() == kMaxSavedStates) drawsOther = true;
      saved_.push_back(matrix_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        matrix_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm") {
      std::array<double, 6> m{};
      for (std::size_t i = 0; i < m.size(); ++i) {
        if (operands_.size() != m.size() || !operands_[i].getValueAsNumber(m[i])) {
          drawsOther = true;
          return;
        }
      }
      matrix_ = followedBy({m[0], m[1], m[2], m[3], m[4], m[5]}, matrix_);
    } else if (op == "Do") {
      if (image || operands_.size() != 1 || !operands_[0].isName()) {
        drawsOther = true;
        return;
      }
      image = operands_[0].getName();
      imageMatrix = matrix_;
    } else if (kColourOperators.count(op)) {
      setsColour = true;
    } else if (!kHarmlessOperators.count(op)) {
      drawsOther = true;
    }
  }

  std::vector<QPDFObjectHandle> operands_;
  std::vector<Matrix> saved_;
  Matrix matrix_;
};

struct Box {
  double left, bottom, right, top;
  double width() const { return right - left; }
  double height() const { return top - bottom; }
};

std::optional<Box> boxOf(QPDFObjectHandle rectangle) {
  if (!rectangle.isRectangle()) return std::nullopt;
  const QPDFObjectHandle::Rectangle r = rectangle.getArrayAsRectangle();
  const Box box{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
                std::max(r.lly, r.ury)};
  if (!(box.width() > 0 && box.height() > 0) || !std::isfinite(box.width()) || !std::isfinite(box.height()))
    return std::nullopt;
  return box;
}

// What a viewer shows: the crop box within the media box.
std::optional<Box> visibleBoxOf(QPDFPageObjectHelper& page) {
  const std::optional<Box> media = boxOf(page.getMediaBox());
  if (!media) return std::nullopt;
  const std::optional<Box> crop = boxOf(page.getCropBox());
  if (!crop) return media;
  const Box both{std::max(media->left, crop->left), std::max(media->bottom, crop->bottom),
                 std::min(media->right, crop->right), std::min(media->top, crop->top)};
  if (!(both.width() > 0 && both.height() > 0)) return std::nullopt;
  return both;
}

// How far an image's edge may lie from the page's and still cover it:
// writers round page sizes to a point or a fraction of one.
double edgeTolerance(double side) { return std::max(1.0, side * 0.005); }

// The image covers the box when each edge of its outline lies at the box's.
bool covers(const Matrix& m, const Box& box) {
  const std::array<std::array<double, 2>, 4> corners{
      {{m.e, m.f}, {m.a + m.e, m.b + m.f}, {m.c + m.e, m.d + m.f}, {m.a + m.c + m.e, m.b + m.d + m.f}}};
  Box outline{corners[0][0], corners[0][1], corners[0][0], corners[0][1]};
  for (const auto& [x, y] : corners) {
    outline = {std::min(outline.left, x), std::min(outline.bottom, y), std::max(outline.right, x),
               std::max(outline.top, y)};
  }
  const double dx = edgeTolerance(box.width()), dy = edgeTolerance(box.height());
  return std::abs(outline.left - box.left) <= dx && std::abs(outline.right - box.right) <= dx &&
         std::abs(outline.bottom - box.bottom) <= dy && std::abs(outline.top - box.top) <= dy;
}

// A direction on the page, along one axis of the raster (x right, y down).
struct Axis {
  int x = 0, y = 0;
};

// The raster axis a direction in user space (y up) shows along once the
// page is turned `rotate` degrees clockwise; nothing when it is slanted.
std::optional<Axis> rasterAxisOf(double ux, double uy, int rotate) {
  for (int turn = 0; turn < rotate / 90; ++turn) {
    const double x = ux;
    ux = uy;  // a quarter clockwise, y up
    uy = -x;
  }
  const double length = std::hypot(ux, uy);
  if (!(length > 0)) return std::nullopt;
  constexpr double kSlant = 1e-3;
  if (std::abs(uy) <= kSlant * length) return Axis{ux > 0 ? 1 : -1, 0};
  if (std::abs(ux) <= kSlant * length) return Axis{0, uy > 0 ? -1 : 1};
  return std::nullopt;
}

// The EXIF orientation whose stored columns run along `column` and rows along
// `row` in the upright picture.
int orientationOf(Axis column, Axis row) {
  if (column.x == 1 && row.y == 1) return 1;
  if (column.x == -1 && row.y == 1) return 2;
  if (column.x == -1 && row.y == -1) return 3;
  if (column.x == 1 && row.y == -1) return 4;
  if (column.y == 1 && row.x == 1) return 5;
  if (column.y == 1 && row.x == -1) return 6;
  if (column.y == -1 && row.x == -1) return 7;
  return 8;  // column.y == -1 && row.x == 1
}

// Writers state resolutions in whole dots per inch; a page size rounded to
// a fraction of a point should not turn 300 into 299.998.
double wholeIfNearly(double dpi) {
  const double whole = std::round(dpi);
  return std::abs(dpi - whole) < 0.01 ? whole : dpi;
}

bool hasVisibleAnnotations(QPDFPageObjectHelper& page) {
  QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
  if (!annotations.isArray()) return false;
  for (int i = 0; i < annotations.getArrayNItems(); ++i) {
    QPDFObjectHandle annotation = annotations.getArrayItem(i);
    if (!annotation.isDictionary()) continue;
    QPDFObjectHandle subtype = annotation.getKey("/Subtype");
    if (!(subtype.isName() && (subtype.getName() == "/Link" || subtype.getName() == "/Popup"))) return true;
  }
  return false;
}

}  // namespace

std::optional<PlacedImage> scannedImageOf(QPDFPageObjectHelper& page) {
  const std::optional<Box> box = visibleBoxOf(page);
  if (!box || hasVisibleAnnotations(page)) return std::nullopt;
  QPDFObjectHandle rotateEntry = page.getAttribute("/Rotate", false);
  const long long rotateValue = rotateEntry.isInteger() ? rotateEntry.getIntValue() : 0;
  if (rotateValue % 90 != 0) return std::nullopt;
  const int rotate = int(((rotateValue % 360) + 360) % 360);

  ContentWalk walk;
  try {
    page.parseContents(&walk);
  } catch (const std::exception&) {
    return std::nullopt;  // left to the renderer, which draws what it can
  }
  if (walk.drawsOther || !walk.image) return std::nullopt;
  QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  if (!resources.isDictionary()) return std::nullopt;
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  if (!xobjects.isDictionary()) return std::nullopt;
  QPDFObjectHandle image = xobjects.getKey(*walk.image);
  if (!image.isStream() || !image.getDict().getKey("/Subtype").isNameAndEquals("/Image")) return std::nullopt;

  const Matrix& m = walk.imageMatrix;
  if (!covers(m, *box)) return std::nullopt;
  // Image space: columns run along (a, b); rows, from the first stored one
  // at the top of the unit square, along -(c, d).
  const std::optional<Axis> column = rasterAxisOf(m.a, m.b, rotate);
  const std::optional<Axis> row = rasterAxisOf(-m.c, -m.d, rotate);
  if (!column || !row || (column->x != 0) == (row->x != 0)) return std::nullopt;

  QPDFObjectHandle dict = image.getDict();
  QPDFObjectHandle width = dict.getKey("/Width"), height = dict.getKey("/Height");
  if (!width.isInteger() || !height.isInteger() || width.getIntValue() <= 0 || height.getIntValue() <= 0)
    notValid();
  PlacedImage placed;
  placed.image = image;
  placed.orientation = orientationOf(*column, *row);
  placed.setsColour = walk.setsColour;
  const bool turned = rotate % 180 != 0;
  const double shownWidth = turned ? box->height() : box->width();
  const double shownHeight = turned ? box->width() : box->height();
  const bool transposed = placed.orientation >= 5;
  const double pixelsAcross = double(transposed ? height.getIntValue() : width.getIntValue());
  const double pixelsDown = double(transposed ? width.getIntValue() : height.getIntValue());
  constexpr double kPointsPerInch = 72;
  placed.resolution = {wholeIfNearly(pixelsAcross * kPointsPerInch / shownWidth),
                       wholeIfNearly(pixelsDown * kPointsPerInch / shownHeight)};
  return placed;
}

}  // namespace gradbin::pdf
