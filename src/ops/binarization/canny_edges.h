#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace gradbin {

// Edge directions across the edge, as the step to the neighbour on either side.
enum class EdgeDirection : std::uint8_t { Horizontal, Diagonal, Vertical, AntiDiagonal };

struct CannyEdges {
  std::vector<std::uint8_t> isEdge;  // 1 on an edge, 0 elsewhere
  std::vector<EdgeDirection> across;
};

// J. Canny, 1986, "A computational approach to edge detection": Gaussian
// smoothing with sigma sqrt(2), Sobel gradients, thinning to the local maxima
// along the gradient, and hysteresis between a high threshold that 70 % of
// the gradient magnitudes stay below and a low one at 0.4 of it (the usual
// automatic choice). Border pixels repeat beyond the picture. `edges` is
// filled in place. `stageDone`, when given, is told the percent of the work
// done after each stage, from the calling thread.
void cannyEdges(const std::uint8_t* grey, int width, int height, CannyEdges& edges,
                const std::function<void(int)>& stageDone = {});
// The same into planes the caller holds: `isEdge` of width * height bytes,
// `across` of packedDirectionsStride(width) * height bytes, four directions
// a byte (see packedDirection).
void cannyEdges(const std::uint8_t* grey, int width, int height, std::uint8_t* isEdge, std::uint8_t* across,
                const std::function<void(int)>& stageDone = {});

// Directions packed four to a byte, two bits each, the first pixel in the
// lowest bits: a quarter of the memory, which costs more to touch for the
// first time than to pack.
inline constexpr int packedDirectionsStride(int width) { return (width + 3) / 4; }
inline EdgeDirection packedDirection(const std::uint8_t* row, int x) {
  return EdgeDirection((row[x >> 2] >> (2 * (x & 3))) & 3);
}
// Row `row` of `width` packed directions into a byte each.
void unpackDirections(const std::uint8_t* row, int width, std::uint8_t* out);

// Canny's hysteresis on a plane of marks: 0 off the ridges, kCannyWeak on a
// ridge pixel above the low threshold only, kCannyStrong above the high one.
// The pixels joined to a strong one, 8-connected, through weak ones become 1,
// all others 0. Bands of rows are grown side by side.
inline constexpr std::uint8_t kCannyWeak = 1;
inline constexpr std::uint8_t kCannyStrong = 2;
void keepJoinedToStrong(std::uint8_t* mark, int width, int height);

}  // namespace gradbin
