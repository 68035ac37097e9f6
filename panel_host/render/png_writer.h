// Frames as PNG, written for speed: the SUB filter and libdeflate's fastest
// level (several times faster than zlib's fastest, for a file no larger).
// Opaque frames are written as RGB, others as RGBA with straight (not
// premultiplied) alpha.
#pragma once

#include <cairo.h>

#include <cstdio>
#include <string>

#include "device_rect.h"

namespace panel_host {

// Writes an ARGB32 image surface to an open file; `name` names it in the
// HostError thrown when writing fails ("NAME: cannot be written: REASON").
void write_png(cairo_surface_t* surface, std::FILE* file, const std::string& name);

// The PNG bytes of `rect` of an ARGB32 image surface; throws HostError
// when it cannot be encoded.
std::string encode_png(cairo_surface_t* surface, const DeviceRect& rect);

// Writes to `path`, or to standard output when `path` is "-". A folder that
// does not exist is an error, not made.
void write_png_file(cairo_surface_t* surface, const std::string& path);

}  // namespace panel_host
