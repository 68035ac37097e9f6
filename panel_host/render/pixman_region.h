// A pixman region that frees itself.
#pragma once

#include <pixman.h>

#include <vector>

namespace panel_host {

class Region {
 public:
  Region() { pixman_region32_init(&region_); }
  ~Region() { pixman_region32_fini(&region_); }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;

  pixman_region32_t* get() { return &region_; }
  bool empty() { return !pixman_region32_not_empty(&region_); }
  // Made of `boxes` at once: growing a region a rectangle at a time costs
  // the square of their number.
  void set(const std::vector<pixman_box32_t>& boxes) {
    pixman_region32_fini(&region_);
    pixman_region32_init_rects(&region_, boxes.data(), static_cast<int>(boxes.size()));
  }
  void clear() { pixman_region32_clear(&region_); }

 private:
  pixman_region32_t region_;
};

}  // namespace panel_host
