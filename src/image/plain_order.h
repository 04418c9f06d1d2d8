#pragma once

namespace gradbin {

// A run-time setting, for the tests: with it on, the commands run their plain
// references (pixel by pixel, as the operations are defined) in the plain
// order (the whole pass on one thread, then the transfers), instead of the
// fast kernels and the row pipeline, which must give the same pictures.
// Progress then comes once, at the end.
bool plainOrder() noexcept;
void setPlainOrder(bool on) noexcept;

// Turns the setting on for a scope.
class PlainOrderScope {
 public:
  PlainOrderScope() : was_(plainOrder()) { setPlainOrder(true); }
  ~PlainOrderScope() { setPlainOrder(was_); }
  PlainOrderScope(const PlainOrderScope&) = delete;
  PlainOrderScope& operator=(const PlainOrderScope&) = delete;

 private:
  bool was_;
};

}  // namespace gradbin
