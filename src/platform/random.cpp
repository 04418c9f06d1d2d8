#include "platform/random.h"

#include <ctime>

namespace gradbin {

namespace {

std::uint64_t splitMix64(std::uint64_t& state) noexcept {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::uint64_t rotl(std::uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::reseed(std::uint64_t seed) noexcept {
  for (auto& word : state_) word = splitMix64(seed);
}

std::uint64_t Random::next() noexcept {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

std::int32_t Random::random(std::int32_t m) noexcept {
  if (m <= 0) return 0;
  // Multiply-shift of a 32-bit draw (Lemire), rejecting the few draws that
  // would favour some results: unbiased, with a division only on the rare
  // path.
  const auto range = static_cast<std::uint32_t>(m);
  std::uint64_t product = (next() >> 32) * range;
  auto low = static_cast<std::uint32_t>(product);
  if (low < range) {
    const std::uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      product = (next() >> 32) * range;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::int32_t>(product >> 32);
}

std::uint64_t secondsNow() noexcept { return static_cast<std::uint64_t>(std::time(nullptr)); }

}  // namespace gradbin
