#include "ops/page/border_edge.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>

namespace gradbin {

namespace {

// For every line, the step from line to line that the edge takes there as
// a rule: over the `reach` lines either side, three changes in four across
// `span` lines do not exceed `span` such steps. (Across several lines, so
// that an edge that moves a pixel every few lines moves as a rule.)
std::vector<int> usualSteps(const std::vector<int>& runs, int reach, int span) {
  constexpr int kLargest = 15;  // larger changes count as this one
  const int n = int(runs.size());
  const auto changeAt = [&](int i) {  // between lines i - span and i, in steps
    const int change = std::abs(runs[std::size_t(i)] - runs[std::size_t(std::max(0, i - span))]);
    return std::min(kLargest, (change + span - 1) / span);
  };
  std::vector<int> usual(runs.size(), 0);
  std::vector<int> counts(kLargest + 1, 0);
  int inWindow = 0, first = 1, last = 0;  // the changes first..last are counted
  for (int i = 0; i < n; ++i) {
    const int wantFirst = std::max(1, i - reach), wantLast = std::min(n - 1, i + reach);
    while (last < wantLast) ++counts[std::size_t(changeAt(++last))], ++inWindow;
    while (first < wantFirst) --counts[std::size_t(changeAt(first++))], --inWindow;
    int seen = 0, step = 0;
    while (step < kLargest && 4 * (seen + counts[std::size_t(step)]) < 3 * inWindow)
      seen += counts[std::size_t(step++)];
    usual[std::size_t(i)] = step;
  }
  return usual;
}

// The lines the edge holds over going one way along the side (1: held),
// from line `first` in steps of `step` (1 or -1).
std::vector<std::uint8_t> heldLines(const std::vector<int>& runs, const std::vector<int>& usual, int anchorLength,
                                    int first, int step) {
  const int n = int(runs.size());
  std::vector<std::uint8_t> held(runs.size(), 1);
  bool anchored = false, following = false;
  int level = 0, smoothLines = 0;
  for (int k = 0, i = first; k < n; ++k, i += step) {
    const int run = runs[std::size_t(i)];
    const bool smooth = k > 0 && std::abs(run - runs[std::size_t(i - step)]) <= usual[std::size_t(i)];
    smoothLines = smooth ? smoothLines + 1 : 1;
    if (!smooth) following = false;  // held at the level of the line before
    if (!following && anchored && run == level) following = true;
    if (!following && smoothLines >= anchorLength) {
      following = anchored = true;
      for (int back = 1; back < smoothLines; ++back) held[std::size_t(i - back * step)] = 0;
    }
    if (following) {
      level = run;
      held[std::size_t(i)] = 0;
    }
  }
  return held;
}

// The least (or, with `greatest`, the largest) value over the window of
// `length` values starting at each one (or, with `ending`, ending at it),
// with a queue of the candidates, so the work does not grow with `length`.
std::vector<int> slidingExtreme(const std::vector<int>& values, int length, bool greatest, bool ending) {
  const int n = int(values.size());
  std::vector<int> out(values.size());
  std::deque<int> candidates;  // indices, their values strictly better front to back
  const auto better = [&](int a, int b) {
    return greatest ? values[std::size_t(a)] >= values[std::size_t(b)] : values[std::size_t(a)] <= values[std::size_t(b)];
  };
  for (int k = 0; k < n; ++k) {
    const int i = ending ? k : n - 1 - k;  // the window runs from i back (or on) over length values
    while (!candidates.empty() && better(i, candidates.back())) candidates.pop_back();
    candidates.push_back(i);
    if (std::abs(candidates.front() - i) >= length) candidates.pop_front();
    out[std::size_t(i)] = values[std::size_t(candidates.front())];
  }
  return out;
}

}  // namespace

std::vector<int> fittedBorderEdge(const std::vector<int>& runs, int anchorLength) {
  const int n = int(runs.size());
  std::vector<int> edge(runs);
  if (n == 0) return edge;
  const int anchor = std::clamp(anchorLength, 1, n);
  // Changes are taken across a quarter of the smooth stretch: an edge that
  // moves a pixel more often than that cannot anchor on its flat bits.
  const std::vector<int> usual = usualSteps(runs, anchor, std::max(1, anchor / 4));
  const std::vector<std::uint8_t> forward = heldLines(runs, usual, anchor, 0, 1);
  const std::vector<std::uint8_t> backward = heldLines(runs, usual, anchor, n - 1, -1);
  const auto heldBothWays = [&](int i) { return forward[std::size_t(i)] && backward[std::size_t(i)]; };
  for (int a = 0; a < n; ++a) {
    if (!heldBothWays(a)) continue;
    int b = a;
    while (b + 1 < n && heldBothWays(b + 1)) ++b;
    const bool before = a > 0, after = b + 1 < n;
    const int from = before ? runs[std::size_t(a - 1)] : after ? runs[std::size_t(b + 1)] : 0;
    const int to = after ? runs[std::size_t(b + 1)] : from;
    const int span = b - a + 2;
    const bool step = std::abs(to - from) > span;
    for (int i = a; i <= b; ++i)
      edge[std::size_t(i)] =
          step ? std::min(from, to) : from + int(std::int64_t(to - from) * (i - a + 1) / span);
    a = b;
  }
  return edge;
}

std::vector<int> openedEdge(const std::vector<int>& edge, int length) {
  const int window = std::clamp(length, 1, std::max(1, int(edge.size())));
  return slidingExtreme(slidingExtreme(edge, window, false, false), window, true, true);
}

}  // namespace gradbin
