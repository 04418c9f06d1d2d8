#include "image/plain_order.h"

#include <atomic>

namespace gradbin {

namespace {
std::atomic<bool> plainOrderOn{false};
}  // namespace

bool plainOrder() noexcept { return plainOrderOn.load(std::memory_order_relaxed); }
void setPlainOrder(bool on) noexcept { plainOrderOn.store(on, std::memory_order_relaxed); }

}  // namespace gradbin
