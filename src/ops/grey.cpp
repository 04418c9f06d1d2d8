#include "ops/grey.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "image/row_pipeline.h"
#include "ops/commands.h"

namespace gradbin {

namespace {

// The weights as exact integers over 2^56: 0.299 and 0.567 have coarser
// spacing than 2^-56 and 0.114 has exactly that, so scaling by 2^56 keeps every
// bit. 0.98 * 255 * 2^56 < 2^64, so the sum for channels 0..255 fits in 64 bits.
constexpr int kWeightShift = 56;
constexpr double kScale = 0x1p56;
constexpr std::uint64_t kRedWeight = static_cast<std::uint64_t>(0.299 * kScale);
constexpr std::uint64_t kGreenWeight = static_cast<std::uint64_t>(0.567 * kScale);
constexpr std::uint64_t kBlueWeight = static_cast<std::uint64_t>(0.114 * kScale);
static_assert(static_cast<double>(kRedWeight) == 0.299 * kScale);
static_assert(static_cast<double>(kGreenWeight) == 0.567 * kScale);
static_assert(static_cast<double>(kBlueWeight) == 0.114 * kScale);
static_assert(kRedWeight + kGreenWeight + kBlueWeight <= UINT64_MAX / 255,
              "the sum for channels 0..255 must fit in 64 bits");

using WeightTable = std::array<std::uint64_t, 256>;

constexpr WeightTable weightTable(std::uint64_t weight) {
  WeightTable table{};
  for (std::uint64_t level = 0; level < 256; ++level) table[level] = level * weight;
  return table;
}

constexpr WeightTable kRedTable = weightTable(kRedWeight);
constexpr WeightTable kGreenTable = weightTable(kGreenWeight);
constexpr WeightTable kBlueTable = weightTable(kBlueWeight);

__extension__ typedef __int128 Int128;

// Any 32-bit channels: |sum| < 2^88 fits in 128 bits, and integer division
// truncates toward zero as the level asks.
std::int32_t greyLevelWide(std::int32_t r, std::int32_t g, std::int32_t b) noexcept {
  const Int128 sum =
      Int128(r) * Int128(kRedWeight) + Int128(g) * Int128(kGreenWeight) + Int128(b) * Int128(kBlueWeight);
  return static_cast<std::int32_t>(sum / (Int128(1) << kWeightShift));
}

inline bool isChannelLevel(std::int32_t r, std::int32_t g, std::int32_t b) noexcept {
  return (std::uint32_t(r) | std::uint32_t(g) | std::uint32_t(b)) < 256u;
}

inline std::int32_t greyLevelFromTables(std::int32_t r, std::int32_t g, std::int32_t b) noexcept {
  return static_cast<std::int32_t>((kRedTable[r] + kGreenTable[g] + kBlueTable[b]) >> kWeightShift);
}

// The weights cut to 24 fraction bits, for the vector pass of greyRow.
constexpr int kShortShift = 24;
constexpr std::uint32_t kShortRed = std::uint32_t(kRedWeight >> (kWeightShift - kShortShift));
constexpr std::uint32_t kShortGreen = std::uint32_t(kGreenWeight >> (kWeightShift - kShortShift));
constexpr std::uint32_t kShortBlue = std::uint32_t(kBlueWeight >> (kWeightShift - kShortShift));
static_assert(std::uint64_t{255} * (kShortRed + kShortGreen + kShortBlue) <= UINT32_MAX,
              "the short sum for channels 0..255 must fit in 32 bits");
constexpr std::uint32_t kShortFraction = (1u << kShortShift) - 1;
// Each cut weight falls short by less than 1 in its last place.
constexpr std::uint32_t kSureFraction = (1u << kShortShift) - 3 * 255;
// The weights split into 32-bit halves, for the exact vector pass.
constexpr std::uint32_t kHighRed = std::uint32_t(kRedWeight >> 32);
constexpr std::uint32_t kHighGreen = std::uint32_t(kGreenWeight >> 32);
constexpr std::uint32_t kHighBlue = std::uint32_t(kBlueWeight >> 32);
constexpr std::uint32_t kLowRed = std::uint32_t(kRedWeight);
constexpr std::uint32_t kLowGreen = std::uint32_t(kGreenWeight);
constexpr std::uint32_t kLowBlue = std::uint32_t(kBlueWeight);
static_assert(std::uint64_t{255} * (kHighRed + kHighGreen + kHighBlue) + 3 * 255 <= UINT32_MAX,
              "high part and carry must fit in 32 bits");
constexpr int kRunPixels = 64;

}  // namespace

std::int32_t greyLevel(std::int32_t r, std::int32_t g, std::int32_t b) noexcept {
  return isChannelLevel(r, g, b) ? greyLevelFromTables(r, g, b) : greyLevelWide(r, g, b);
}

void plainGrey(PixelGrid& grid) {
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x) {
      const PixelRec p = grid[y][x];
      const std::int32_t v = greyLevelWide(p.R, p.G, p.B);
      grid[y][x] = PixelRec{v, v, v};
    }
  }
}

namespace {

// The levels of `count` pixels of a run, exactly: each weight is split into
// its high and low 32 bits, so that the sum is high * 2^32 + low with high
// and the products in low small enough for vector lanes.
inline void exactRunLevels(const std::uint8_t* __restrict run, int count, std::uint32_t* __restrict level) {
  for (int x = 0; x < count; ++x) {
    const std::uint32_t r = run[3 * x + kRedByte], g = run[3 * x + kGreenByte], b = run[3 * x + kBlueByte];
    const std::uint32_t high = r * kHighRed + g * kHighGreen + b * kHighBlue;
    const std::uint64_t low =
        std::uint64_t{r} * kLowRed + std::uint64_t{g} * kLowGreen + std::uint64_t{b} * kLowBlue;
    level[x] = (high + std::uint32_t(low >> 32)) >> (kWeightShift - 32);
  }
}

// The same from the weights cut to 24 fraction bits, which is cheaper: the
// short sum falls short of the exact sum times 2^24 by less than 3 * 255, so
// whenever its fraction is at most 2^24 - 765 its whole part is the exact
// level. False when some pixel is nearer a whole level than that.
inline bool shortRunLevels(const std::uint8_t* __restrict run, int count, std::uint32_t* __restrict level) {
  std::uint32_t unsure = 0;
  for (int x = 0; x < count; ++x) {
    const std::uint32_t r = run[3 * x + kRedByte], g = run[3 * x + kGreenByte], b = run[3 * x + kBlueByte];
    const std::uint32_t sum = r * kShortRed + g * kShortGreen + b * kShortBlue;
    level[x] = sum >> kShortShift;
    unsure |= (sum & kShortFraction) > kSureFraction ? 1u : 0u;
  }
  return unsure == 0;
}

// Writes each level into all three bytes of its pixel.
inline void spreadLevels(const std::uint32_t* __restrict level, int count, std::uint8_t* __restrict run) {
  for (int x = 0; x < count; ++x) {
    const auto v = static_cast<std::uint8_t>(level[x]);
    run[3 * x] = v;
    run[3 * x + 1] = v;
    run[3 * x + 2] = v;
  }
}

}  // namespace

// Gives the same result as plainGrey on each pixel.
// A short run of pixels at a time, in vector code: first from the short
// weights, which settle nearly every run of a colour photograph; a run they
// cannot settle is done exactly, and so is the rest of its row, since grey
// pictures (where some levels always sit at a whole number) fail every run.
[[gnu::target_clones("avx2", "default")]] void greyRow(std::uint8_t* row, int width) noexcept {
  bool exactFromHere = false;
  for (int first = 0; first < width; first += kRunPixels) {
    const int count = std::min(kRunPixels, width - first);
    std::uint8_t* run = row + std::size_t(first) * kGridPixelBytes;
    std::uint32_t level[kRunPixels];
    if (exactFromHere || !shortRunLevels(run, count, level)) {
      exactFromHere = true;
      exactRunLevels(run, count, level);
    }
    spreadLevels(level, count, run);
  }
}

void BlackAndWhite(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  changeGridRows(
      image, progress, GridPass{},
      [width = image.ImageWidth](std::uint8_t* row, int) { greyRow(row, width); }, plainGrey);
}

}  // namespace gradbin
