#pragma once

#include <cstdint>
#include <vector>

namespace gradbin {

// The minimum cut between a source and a sink over a 4-connected grid of
// `width` x `height` nodes, by the augmenting-path method of Y. Boykov and
// V. Kolmogorov, 2004, "An experimental comparison of min-cut/max-flow
// algorithms for energy minimization in vision": two search trees, one
// grown from each terminal, that are kept between augmentations and mended
// by adopting the nodes an augmentation cuts off.
//
// The arrays are flat, one entry a node (a frame of blocked nodes around the
// grid spares every bound check): about 30 bytes a node, and an object
// reused for pictures no larger allocates nothing. Capacities are whole
// numbers, so the cut is exact.
//
// The cut reported is the one whose source side is every node the source
// still reaches when the flow is largest: that set is the same for every
// largest flow, so a cut started from another flow (resolve) gives the very
// same sides as one started from nothing (solve).
class GridMaxFlow {
 public:
  // The largest capacity of a link: both residuals of a link fit 16 bits.
  static constexpr int kLargestLink = 16383;

  // One node's links: `terminal` positive, the capacity from the source to
  // the node; negative, minus the capacity from the node to the sink.
  // `right` links it with the node to its right, `down` with the node below
  // it, the same capacity both ways, 0..kLargestLink (the last column's
  // `right` and the last row's `down` are left out).
  struct Node {
    std::int32_t terminal;
    std::uint16_t right, down;
  };

  // The least cut of the grid whose node (x, y) is `node(x, y)`. Returns the
  // largest flow, which is the cost of the least cut.
  template <typename NodeFn>
  std::int64_t solve(int width, int height, NodeFn node) {
    reset(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) set(x, y, node(x, y));
    }
    return run();
  }

  // The same with the nodes' parts in arrays, row after row.
  std::int64_t solve(int width, int height, const std::int32_t* terminal, const std::uint16_t* right,
                     const std::uint16_t* down) {
    return solve(width, height, NodesIn{width, terminal, right, down});
  }

  // The least cut of a grid of the size of the last one solved, with other
  // capacities, starting from the last flow (P. Kohli and P. H. S. Torr,
  // 2005, "Efficiently solving dynamic Markov random fields using graph
  // cuts"): the flow of each link is kept as far as its new capacity allows,
  // what no longer fits goes to the terminal links of its two ends, and the
  // search then only adds what the new capacities let through. Where
  // settings close to each other are cut one after the other, most of the
  // flow is already there. Without a last grid of this size, the same as
  // solve.
  template <typename NodeFn>
  void resolve(int width, int height, NodeFn node) {
    if (!solved_ || width != width_ || height != height_) {
      solve(width, height, node);
      return;
    }
    restart();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) change(x, y, node(x, y));
    }
    plantTrees();
    run();
  }

  void resolve(int width, int height, const std::int32_t* terminal, const std::uint16_t* right,
               const std::uint16_t* down) {
    resolve(width, height, NodesIn{width, terminal, right, down});
  }

  // The same where only the nodes listed (y * width + x, each once) may have
  // changed since the last cut: every other node keeps its terminal link and
  // its `right` and `down` links. Without a last grid of this size, solve.
  template <typename NodeFn>
  void resolve(int width, int height, const std::vector<std::int32_t>& changed, NodeFn node) {
    if (!solved_ || width != width_ || height != height_) {
      solve(width, height, node);
      return;
    }
    restart();
    for (const std::int32_t i : changed) {
      const int y = i / width, x = i - y * width;
      change(x, y, node(x, y));
    }
    plantTrees();
    run();
  }

  // After solve or resolve: the cost of the least cut, from the sides and
  // the capacities.
  std::int64_t cutCost() const;

  // After solve: whether node (x, y) stays on the source's side of the least
  // cut (it can still be reached from the source).
  bool onSourceSide(int x, int y) const noexcept {
    return tree_[std::size_t(y + 1) * stride_ + std::size_t(x + 1)] == kSourceTree;
  }

 private:
  enum Tree : std::uint8_t { kFree = 0, kSourceTree = 1, kSinkTree = 2, kBlocked = 3 };
  // A parent is the direction (0..3: left, right, up, down) to the parent
  // node, or one of these.
  static constexpr std::uint8_t kTerminal = 4, kOrphan = 5, kNoParent = 6;

  // The nodes of arrays, row after row.
  struct NodesIn {
    int width;
    const std::int32_t* terminal;
    const std::uint16_t *right, *down;
    Node operator()(int x, int y) const {
      const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
      return Node{terminal[i], right[i], down[i]};
    }
  };

  void reset(int width, int height);
  void set(int x, int y, Node node);
  void restart();
  void change(int x, int y, Node node);
  void keepFlow(std::size_t from, int direction, std::size_t to, int capacity);
  void plantTrees();
  void plant(std::int32_t node);
  std::int64_t run();
  void activate(std::int32_t node);
  std::int32_t nextActive();
  void augment(std::int32_t from, int direction, std::int32_t to);
  void makeOrphan(std::int32_t node);
  void adopt(std::int32_t orphan);
  std::int32_t neighbour(std::int32_t node, int direction) const noexcept {
    return node + offsets_[direction];
  }

  int width_ = 0, height_ = 0;
  std::size_t stride_ = 0;
  std::int32_t offsets_[4] = {};
  std::uint32_t time_ = 0;
  std::int64_t flow_ = 0;
  bool solved_ = false;
  std::vector<std::int32_t> capacity_;  // the terminal links as given, as Node::terminal
  std::vector<std::int32_t> terminal_;  // residual to (> 0 source) or from (< 0 sink) the terminals
  std::vector<std::int16_t> residual_;  // four a node, in the order of the directions
  std::vector<std::uint8_t> tree_, parent_;
  std::vector<std::uint32_t> stamp_, distance_;
  std::vector<std::int32_t> nextInQueue_;  // -1: not queued; the last points to itself
  std::int32_t queueFirst_ = -1, queueLast_ = -1;
  std::vector<std::int32_t> orphans_;
};

}  // namespace gradbin
