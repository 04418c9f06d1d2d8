#pragma once

#include <cstdint>

namespace gradbin {

// A small seedable generator (xoshiro256**, seeded through splitmix64).
class Random {
 public:
  explicit Random(std::uint64_t seed = 0) { reseed(seed); }
  void reseed(std::uint64_t seed) noexcept;

  // Uniform over 0..m-1 without bias; 0 when m <= 0.
  std::int32_t random(std::int32_t m) noexcept;

  std::uint64_t next() noexcept;

 private:
  std::uint64_t state_[4] = {};
};

// The current time in whole seconds, the seed of every noise run.
std::uint64_t secondsNow() noexcept;

}  // namespace gradbin
