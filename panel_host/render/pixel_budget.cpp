/*
 * Counts the pixel bytes of one render against a fixed limit. PixelCharge holds one charge and
 * gives it back when it is destroyed or assigned over. make_image_surface attaches a
 * heap-allocated charge to a Cairo surface as user data, so that the charge is released when Cairo
 * frees the surface.
 */
#include "pixel_budget.h"

#include <utility>

#include "common/host_error.h"

namespace panel_host {
namespace {

// Rounds up to whole mebibytes: 1 byte gives "1 MiB" and 1048577 bytes give "2 MiB".
std::string mebibytes(std::size_t bytes) {
  return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MiB";
}

// Only the key's address identifies the user data; its contents are never read.
const cairo_user_data_key_t kChargeKey{};

}  // namespace

void PixelBudget::charge(std::size_t bytes, const std::string& what) {
  // Comparing with what is left, rather than adding to used_, cannot overflow. With a 1024 MiB
  // limit and 900 MiB used, a 200 MiB request throws.
  if (bytes > limit_ - used_)
    throw HostError(what + " needs " + mebibytes(bytes) + " of pixels, more than the " +
                    mebibytes(limit_ - used_) + " left of the render's " + mebibytes(limit_) + " budget");
  used_ += bytes;
}

PixelCharge::PixelCharge(PixelBudget& budget, std::size_t bytes, const std::string& what) {
  // The budget is charged first; if that throws, budget_ stays null and the destructor releases
  // nothing.
  budget.charge(bytes, what);
  budget_ = &budget;
  bytes_ = bytes;
}

// The source is left empty, so only one of the two ever releases the bytes.
PixelCharge::PixelCharge(PixelCharge&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

PixelCharge& PixelCharge::operator=(PixelCharge&& other) noexcept {
  if (this != &other) {
    if (budget_ != nullptr) budget_->release(bytes_);
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

PixelCharge::~PixelCharge() {
  if (budget_ != nullptr) budget_->release(bytes_);
}

Surface make_image_surface(PixelBudget& budget, int width, int height, const std::string& what,
                           cairo_format_t format) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  // Cairo's stride is negative when the width is too large for the format. For ARGB32 at width 100
  // it is 400, so a height of 50 charges 20000 bytes.
  const int stride = cairo_format_stride_for_width(format, width);
  if (width < 0 || height < 0 || stride < 0) throw HostError(what + ": cannot make a " + size + " picture");
  auto charge = std::make_unique<PixelCharge>(
      budget, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), what + " (" + size + ")");
  Surface surface = make_image_surface(width, height, format);
  const auto release = [](void* data) { delete static_cast<PixelCharge*>(data); };
  // If this fails, the unique_ptr still owns the charge and releases it, while the surface handle
  // frees the surface.
  if (cairo_surface_set_user_data(surface.get(), &kChargeKey, charge.get(), release) != CAIRO_STATUS_SUCCESS)
    throw HostError(what + ": cannot make a " + size + " picture");
  // Ownership passes to Cairo, whose destroy callback deletes the charge.
  charge.release();
  return surface;
}

}  // namespace panel_host
