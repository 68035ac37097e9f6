// Checks the host makes on a module's records before it relies on them: the
// tree's shape, and numbers the host adds to or offsets from, so that none of
// its integer arithmetic can overflow. What the records give no way to check
// (the length of an array behind a pointer) is listed in docs/host-limits.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gauge_kit/records.h"

namespace panel_host {

// Element positions and pivots beyond this many pixels are refused.
inline constexpr std::int64_t kMaxCoordinate = 1'000'000;
// A failure list must end (key 0) within this many records.
inline constexpr std::size_t kMaxFailureRecords = 256;

// Throws HostError naming `module_path`, the gauge and the record when the
// header cannot be driven.
void check_gauge_header(const std::string& module_path, const gauge_kit::GaugeHeader& header);

}  // namespace panel_host
