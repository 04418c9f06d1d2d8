#include "ops/binarization/grid_max_flow.h"

#include <algorithm>
#include <limits>

namespace gradbin {

namespace {

constexpr std::uint32_t kFarAway = std::numeric_limits<std::uint32_t>::max();

constexpr int opposite(int direction) noexcept { return direction ^ 1; }

}  // namespace

void GridMaxFlow::reset(int width, int height) {
  // The frame stays blocked, with no residual towards the grid, from one
  // run to the next on a grid of the same size; set() writes every node
  // inside it.
  if (width != width_ || height != height_ || terminal_.empty()) {
    width_ = width;
    height_ = height;
    stride_ = std::size_t(width) + 2;
    const std::size_t count = stride_ * (std::size_t(height) + 2);
    capacity_.assign(count, 0);
    terminal_.assign(count, 0);
    residual_.assign(4 * count, 0);
    tree_.assign(count, kBlocked);
    parent_.assign(count, kNoParent);
    stamp_.assign(count, 0);
    distance_.assign(count, 0);
    nextInQueue_.assign(count, -1);
  }
  const auto step = std::int32_t(stride_);
  offsets_[0] = -1;
  offsets_[1] = 1;
  offsets_[2] = -step;
  offsets_[3] = step;
  restart();
}

void GridMaxFlow::restart() {
  queueFirst_ = queueLast_ = -1;
  orphans_.clear();
  time_ = 0;
  flow_ = 0;
}

void GridMaxFlow::set(int x, int y, Node links) {
  const auto node = std::int32_t(std::size_t(y + 1) * stride_ + std::size_t(x + 1));
  const std::size_t at = std::size_t(node);
  const auto right = std::int16_t(x + 1 < width_ ? std::min<int>(links.right, kLargestLink) : 0);
  const auto down = std::int16_t(y + 1 < height_ ? std::min<int>(links.down, kLargestLink) : 0);
  // Each node writes its links right and down, both ways; the left and top
  // ones of the first column and row face the frame.
  residual_[4 * at + 1] = right;
  residual_[4 * (at + 1) + 0] = right;
  residual_[4 * at + 3] = down;
  residual_[4 * (at + stride_) + 2] = down;
  if (x == 0) residual_[4 * at + 0] = 0;
  if (y == 0) residual_[4 * at + 2] = 0;
  capacity_[at] = links.terminal;
  terminal_[at] = links.terminal;
  plant(node);
}

void GridMaxFlow::change(int x, int y, Node links) {
  const std::size_t at = std::size_t(y + 1) * stride_ + std::size_t(x + 1);
  const int right = x + 1 < width_ ? std::min<int>(links.right, kLargestLink) : 0;
  const int down = y + 1 < height_ ? std::min<int>(links.down, kLargestLink) : 0;
  terminal_[at] += links.terminal - capacity_[at];
  capacity_[at] = links.terminal;
  keepFlow(at, 1, at + 1, right);
  keepFlow(at, 3, at + stride_, down);
}

void GridMaxFlow::keepFlow(std::size_t from, int direction, std::size_t to, int capacity) {
  // Both residuals of a link sum to twice its capacity; their difference is
  // twice its flow.
  std::int16_t& ahead = residual_[4 * from + std::size_t(direction)];
  std::int16_t& back = residual_[4 * to + std::size_t(opposite(direction))];
  const int flow = (back - ahead) / 2;
  const int kept = std::clamp(flow, -capacity, capacity);
  ahead = std::int16_t(capacity - kept);
  back = std::int16_t(capacity + kept);
  // What `from` can no longer pass on leaves it by its sink link; what `to`
  // no longer receives comes by its source link.
  terminal_[from] += flow - kept;
  terminal_[to] -= flow - kept;
}

void GridMaxFlow::plantTrees() {
  for (int y = 0; y < height_; ++y) {
    for (std::size_t at = std::size_t(y + 1) * stride_ + 1, end = at + std::size_t(width_); at < end; ++at) {
      plant(std::int32_t(at));
    }
  }
}

void GridMaxFlow::plant(std::int32_t node) {
  const std::size_t at = std::size_t(node);
  stamp_[at] = 0;
  nextInQueue_[at] = -1;
  if (terminal_[at] == 0) {
    tree_[at] = kFree;
    parent_[at] = kNoParent;
    return;
  }
  tree_[at] = terminal_[at] > 0 ? kSourceTree : kSinkTree;
  parent_[at] = kTerminal;
  distance_[at] = 1;
  activate(node);
}

std::int64_t GridMaxFlow::cutCost() const {
  std::int64_t cost = 0;
  for (int y = 0; y < height_; ++y) {
    for (std::size_t at = std::size_t(y + 1) * stride_ + 1, end = at + std::size_t(width_); at < end; ++at) {
      const bool source = tree_[at] == kSourceTree;
      if (source && capacity_[at] < 0) cost -= capacity_[at];
      if (!source && capacity_[at] > 0) cost += capacity_[at];
      for (const std::size_t next : {at + 1, at + stride_}) {
        const int direction = next == at + 1 ? 1 : 3;
        if (tree_[next] == kBlocked || (tree_[next] == kSourceTree) == source) continue;
        const int both = residual_[4 * at + std::size_t(direction)] +
                         residual_[4 * next + std::size_t(opposite(direction))];
        cost += both / 2;
      }
    }
  }
  return cost;
}

void GridMaxFlow::activate(std::int32_t node) {
  if (nextInQueue_[std::size_t(node)] >= 0) return;
  nextInQueue_[std::size_t(node)] = node;
  if (queueLast_ >= 0)
    nextInQueue_[std::size_t(queueLast_)] = node;
  else
    queueFirst_ = node;
  queueLast_ = node;
}

std::int32_t GridMaxFlow::nextActive() {
  while (queueFirst_ >= 0) {
    const std::int32_t node = queueFirst_;
    const std::int32_t next = nextInQueue_[std::size_t(node)];
    queueFirst_ = next == node ? -1 : next;
    if (queueFirst_ < 0) queueLast_ = -1;
    nextInQueue_[std::size_t(node)] = -1;
    if (tree_[std::size_t(node)] != kFree) return node;
  }
  return -1;
}

std::int64_t GridMaxFlow::run() {
  std::int32_t current = -1;
  while (true) {
    if (current < 0 || tree_[std::size_t(current)] == kFree) {
      current = nextActive();
      if (current < 0) break;
    }
    const std::int32_t node = current;
    const bool fromSource = tree_[std::size_t(node)] == kSourceTree;
    const Tree own = fromSource ? kSourceTree : kSinkTree;
    const Tree other = fromSource ? kSinkTree : kSourceTree;
    // Growth: the neighbours a residual link reaches (from the source's tree
    // outwards, into the sink's tree inwards) join the tree; a neighbour of
    // the other tree closes a path.
    std::int32_t pathFrom = -1, pathTo = -1;
    int pathDirection = 0;
    for (int d = 0; d < 4; ++d) {
      const std::int32_t next = neighbour(node, d);
      const std::int16_t capacity = fromSource ? residual_[4 * std::size_t(node) + std::size_t(d)]
                                               : residual_[4 * std::size_t(next) + std::size_t(opposite(d))];
      if (capacity <= 0) continue;
      const std::uint8_t tree = tree_[std::size_t(next)];
      if (tree == kFree) {
        tree_[std::size_t(next)] = own;
        parent_[std::size_t(next)] = std::uint8_t(opposite(d));
        stamp_[std::size_t(next)] = stamp_[std::size_t(node)];
        distance_[std::size_t(next)] = distance_[std::size_t(node)] + 1;
        activate(next);
      } else if (tree == other) {
        pathFrom = fromSource ? node : next;
        pathTo = fromSource ? next : node;
        pathDirection = fromSource ? d : opposite(d);
        break;
      } else if (tree == own && stamp_[std::size_t(next)] <= stamp_[std::size_t(node)] &&
                 distance_[std::size_t(next)] > distance_[std::size_t(node)]) {
        // A shorter way to the terminal, as the paper's heuristic keeps.
        parent_[std::size_t(next)] = std::uint8_t(opposite(d));
        stamp_[std::size_t(next)] = stamp_[std::size_t(node)];
        distance_[std::size_t(next)] = distance_[std::size_t(node)] + 1;
      }
    }
    if (++time_ == 0) {
      // The stamps only say "checked since": after a wrap none is.
      std::fill(stamp_.begin(), stamp_.end(), 0);
      time_ = 1;
    }
    if (pathFrom < 0) {
      current = -1;  // nothing more grows from here
      continue;
    }
    augment(pathFrom, pathDirection, pathTo);
    while (!orphans_.empty()) {
      const std::int32_t orphan = orphans_.back();
      orphans_.pop_back();
      adopt(orphan);
    }
  }
  solved_ = true;
  return flow_;
}

void GridMaxFlow::makeOrphan(std::int32_t node) {
  parent_[std::size_t(node)] = kOrphan;
  orphans_.push_back(node);
}

void GridMaxFlow::augment(std::int32_t from, int direction, std::int32_t to) {
  // The bottleneck: the link between the trees, the links up the source's
  // tree (parent to child), down the sink's tree (child to parent) and the
  // two terminal links at the roots.
  int bottleneck = residual_[4 * std::size_t(from) + std::size_t(direction)];
  std::int32_t node = from;
  for (std::uint8_t p; (p = parent_[std::size_t(node)]) != kTerminal; node = neighbour(node, p)) {
    bottleneck = std::min<int>(bottleneck, residual_[4 * std::size_t(neighbour(node, p)) + std::size_t(opposite(p))]);
  }
  std::int64_t smallest = std::min<std::int64_t>(bottleneck, terminal_[std::size_t(node)]);
  node = to;
  for (std::uint8_t p; (p = parent_[std::size_t(node)]) != kTerminal; node = neighbour(node, p)) {
    smallest = std::min<std::int64_t>(smallest, residual_[4 * std::size_t(node) + p]);
  }
  smallest = std::min<std::int64_t>(smallest, -std::int64_t(terminal_[std::size_t(node)]));
  const auto push = std::int32_t(smallest);

  residual_[4 * std::size_t(from) + std::size_t(direction)] -= std::int16_t(push);
  residual_[4 * std::size_t(to) + std::size_t(opposite(direction))] += std::int16_t(push);
  node = from;
  for (std::uint8_t p; (p = parent_[std::size_t(node)]) != kTerminal;) {
    const std::int32_t up = neighbour(node, p);
    residual_[4 * std::size_t(node) + p] += std::int16_t(push);
    if ((residual_[4 * std::size_t(up) + std::size_t(opposite(p))] -= std::int16_t(push)) == 0) makeOrphan(node);
    node = up;
  }
  if ((terminal_[std::size_t(node)] -= push) == 0) makeOrphan(node);
  node = to;
  for (std::uint8_t p; (p = parent_[std::size_t(node)]) != kTerminal;) {
    const std::int32_t up = neighbour(node, p);
    residual_[4 * std::size_t(up) + std::size_t(opposite(p))] += std::int16_t(push);
    if ((residual_[4 * std::size_t(node) + p] -= std::int16_t(push)) == 0) makeOrphan(node);
    node = up;
  }
  if ((terminal_[std::size_t(node)] += push) == 0) makeOrphan(node);
  flow_ += push;
}

void GridMaxFlow::adopt(std::int32_t orphan) {
  const std::uint8_t tree = tree_[std::size_t(orphan)];
  const bool inSource = tree == kSourceTree;
  // A new parent: a neighbour of the same tree with residual towards the
  // orphan (away from it, in the sink's tree) whose own way still leads to
  // the terminal; the one nearest the terminal.
  int best = -1;
  std::uint32_t bestDistance = kFarAway;
  for (int d = 0; d < 4; ++d) {
    const std::int32_t next = neighbour(orphan, d);
    if (tree_[std::size_t(next)] != tree) continue;
    const std::int16_t capacity = inSource ? residual_[4 * std::size_t(next) + std::size_t(opposite(d))]
                                           : residual_[4 * std::size_t(orphan) + std::size_t(d)];
    if (capacity <= 0) continue;
    std::uint32_t distance = 0;
    std::int32_t walk = next;
    while (true) {
      if (stamp_[std::size_t(walk)] == time_) {
        distance += distance_[std::size_t(walk)];
        break;
      }
      const std::uint8_t p = parent_[std::size_t(walk)];
      ++distance;
      if (p == kTerminal) {
        stamp_[std::size_t(walk)] = time_;
        distance_[std::size_t(walk)] = 1;
        break;
      }
      if (p == kOrphan || p == kNoParent) {
        distance = kFarAway;
        break;
      }
      walk = neighbour(walk, p);
    }
    if (distance == kFarAway) continue;
    if (distance < bestDistance) {
      best = d;
      bestDistance = distance;
    }
    // Mark the way checked, so that later walks stop early.
    for (walk = next; stamp_[std::size_t(walk)] != time_; walk = neighbour(walk, parent_[std::size_t(walk)])) {
      stamp_[std::size_t(walk)] = time_;
      distance_[std::size_t(walk)] = distance--;
    }
  }
  if (best >= 0) {
    parent_[std::size_t(orphan)] = std::uint8_t(best);
    stamp_[std::size_t(orphan)] = time_;
    distance_[std::size_t(orphan)] = bestDistance + 1;
    return;
  }
  // None: the orphan leaves its tree; neighbours that could reach it grow
  // again, and its children become orphans in turn.
  for (int d = 0; d < 4; ++d) {
    const std::int32_t next = neighbour(orphan, d);
    if (tree_[std::size_t(next)] != tree) continue;
    const std::int16_t capacity = inSource ? residual_[4 * std::size_t(next) + std::size_t(opposite(d))]
                                           : residual_[4 * std::size_t(orphan) + std::size_t(d)];
    if (capacity > 0) activate(next);
    const std::uint8_t p = parent_[std::size_t(next)];
    if (p < 4 && neighbour(next, p) == orphan) makeOrphan(next);
  }
  tree_[std::size_t(orphan)] = kFree;
  parent_[std::size_t(orphan)] = kNoParent;
}

}  // namespace gradbin
