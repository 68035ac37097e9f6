// The pixel memory of one render. Every surface a PanelView and its painters
// make, and every bitmap they decode, is charged here before it is made and
// given back when it is freed: a panel cannot take more than the budget
// however its pictures are split.
#pragma once

#include <cstddef>
#include <string>

#include "cairo_handles.h"

namespace panel_host {

class PixelBudget {
 public:
  static constexpr std::size_t kDefaultBytes = std::size_t{1} << 30;  // 1 GiB

  explicit PixelBudget(std::size_t limit = kDefaultBytes) : limit_(limit) {}
  PixelBudget(const PixelBudget&) = delete;
  PixelBudget& operator=(const PixelBudget&) = delete;

  // Takes `bytes` for `what`; throws HostError naming it, its size and the
  // budget when the render would go past the budget.
  void charge(std::size_t bytes, const std::string& what);
  void release(std::size_t bytes) { used_ -= bytes; }
  std::size_t used() const { return used_; }
  std::size_t limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::size_t used_ = 0;
};

// Memory charged to a budget while it lives.
class PixelCharge {
 public:
  PixelCharge() = default;
  PixelCharge(PixelBudget& budget, std::size_t bytes, const std::string& what);
  PixelCharge(PixelCharge&& other) noexcept;
  PixelCharge& operator=(PixelCharge&& other) noexcept;
  ~PixelCharge();

 private:
  PixelBudget* budget_ = nullptr;
  std::size_t bytes_ = 0;
};

// A new image surface charged to `budget` until Cairo frees it; throws
// HostError naming `what` past the budget, or when Cairo cannot make it.
Surface make_image_surface(PixelBudget& budget, int width, int height, const std::string& what,
                           cairo_format_t format = CAIRO_FORMAT_ARGB32);

}  // namespace panel_host
