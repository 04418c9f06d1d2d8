#include "ops/grey.h"

#include <array>
#include <cstdint>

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

}  // namespace

std::int32_t greyLevel(std::int32_t r, std::int32_t g, std::int32_t b) noexcept {
  return isChannelLevel(r, g, b) ? greyLevelFromTables(r, g, b) : greyLevelWide(r, g, b);
}

void greyRow(PixelRec* row, int width) noexcept {
  for (int x = 0; x < width; ++x) {
    PixelRec& p = row[x];
    const std::int32_t level =
        isChannelLevel(p.R, p.G, p.B) ? greyLevelFromTables(p.R, p.G, p.B) : greyLevelWide(p.R, p.G, p.B);
    p.R = p.G = p.B = level;
  }
}

}  // namespace gradbin
