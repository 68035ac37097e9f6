/*
 * Builds the two forms of a frame message from one stamp and one set of changed boxes. Both write
 * a compact JSON object with the frame number, time, regions and the instances' states inserted
 * raw. The JSON form carries each region's pixels as a base64 PNG cut from the frame surface. The
 * binary form puts a length prefix before the header and appends the change runs after it.
 */
#include "frame_messages.h"

#include "base64.h"
#include "common/json_text.h"
#include "render/png_writer.h"

namespace panel_host {
namespace {

// Leaves the object open, so the caller can add "png" or close it.
JsonText& write_region(JsonText& out, const DeviceRect& box) {
  out.begin_object().key("x").integer(box.x).key("y").integer(box.y);
  return out.key("width").integer(box.width).key("height").integer(box.height);
}

}  // namespace

std::string json_frame_message(const FrameStamp& stamp, const FrameChanges& changes, cairo_surface_t* frame,
                               std::string_view states) {
  std::string message;
  JsonText out(message, JsonText::Style::Compact);
  out.begin_object().key("frame").integer(stamp.frame).key("time").number(stamp.time);
  out.key("regions").begin_array();
  for (const DeviceRect& box : changes.boxes) {
    write_region(out, box);
    out.key("png").string(base64(encode_png(frame, box))).end_object();
  }
  // The states text is inserted without checking, so it must already be a JSON array.
  out.end_array().key("instances").raw(states).end_object();
  return message;
}

std::string binary_frame_message(const FrameStamp& stamp, const FrameChanges& changes,
                                 std::string_view states) {
  // Four zero bytes hold the place of the header length, which is only known once the JSON is
  // written.
  std::string message(4, '\0');
  message.reserve(256 + 48 * changes.boxes.size() + states.size() + changes.runs.size());
  JsonText out(message, JsonText::Style::Compact);
  out.begin_object().key("frame").integer(stamp.frame).key("time").number(stamp.time);
  out.key("size").begin_array().integer(changes.width).integer(changes.height).end_array();
  out.key("regions").begin_array();
  for (const DeviceRect& box : changes.boxes) write_region(out, box).end_object();
  out.end_array().key("instances").raw(states).end_object();
  // Example: a 300-byte header is 0x12C, stored lowest byte first as 2C 01 00 00.
  const auto header = static_cast<std::uint32_t>(message.size() - 4);
  for (int i = 0; i < 4; ++i)
    message[static_cast<std::size_t>(i)] = static_cast<char>(header >> (8 * i) & 0xFF);
  message += changes.runs;
  return message;
}

}  // namespace panel_host
