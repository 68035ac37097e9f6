// Comparing a frame with a golden picture, channel by channel, as the PNG
// files show them (straight, not premultiplied, colour).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace panel_host {

struct GoldenComparison {
  bool matches = false;
  std::string summary;  // what differs, for the user
  int width = 0, height = 0;
  long different_pixels = 0;
  int largest_difference = 0;
  // Where the pictures differ, as an RGBA picture of the frame's size
  // (empty when the sizes differ).
  std::vector<std::uint8_t> difference;
};

// Compares `frame` with the PNG at `golden_path`; pixels whose channels all
// lie within `tolerance` match. Throws HostError when the golden cannot be read.
GoldenComparison compare_with_golden(cairo_surface_t* frame, const std::string& golden_path, int tolerance);

// Writes the comparison's difference picture; throws HostError naming the file.
void write_difference_png(const GoldenComparison& comparison, const std::string& path);

}  // namespace panel_host
