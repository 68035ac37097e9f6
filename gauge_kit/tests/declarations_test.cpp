// The authoring layer's declarations make, byte for byte, the records one
// writes field by field. Every field gets a value of its own, so
// that a field landing in its neighbour's place shows.
#include <gtest/gtest.h>

#include <cstring>

#include "gauge_kit/authoring.h"

namespace {

using namespace gauge_kit;

// Only the address of this header goes into the records: every record below points its gauge field
// here, so both ways of building a record must carry the same pointer.
GaugeHeader Owner = {};
// A one-entry array whose address fills the children field of every record; the test never reads
// its contents.
ElementHeader* Children[] = {nullptr};
// As with Children, only the address of this array lands in the records.
FailureRecord Failures[] = {{.key = 0, .action = 0, .reserved = 0}};
// Passed as highlight_list to both string records, which must then hold the same pointer.
const char kHighlights[] = "";

// Each callback returns a different constant, so the three are separate functions and a callback
// put in a neighbour's slot changes the compared bytes.
double GAUGE_CALL First(ElementHeader*) {
  return 1.0;
}
double GAUGE_CALL Second(ElementHeader*) {
  return 2.0;
}
double GAUGE_CALL Third(ElementHeader*) {
  return 3.0;
}

// Builds the header each written record would get by hand. Position 11,12, the shared pointers and
// the flags 0x83 and 0x5 are fixed, while kind, bitmap_id and pivot differ per record.
constexpr ElementHeader header(ElementKind kind, std::int32_t bitmap_id, PixelPoint pivot) {
  return {
      .kind = kind,
      .bitmap_id = bitmap_id,
      .position = {.x = 11, .y = 12},
      .pivot = pivot,
      .gauge = &Owner,
      .children = Children,
      .failures = Failures,
      .image_flags = 0x83,
      .special_flags = 0x5,
  };
}

// Compares all sizeof(Record) bytes with memcmp, padding included, rather than comparing field by
// field.
template <class Record>
bool same_bytes(const Record& a, const Record& b) {
  return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

// Sources are given as bare ids, and neither a kind nor a pivot is named; WrittenSlider shows
// these must come out as {.id = 31}, ElementKind::Slider and a zero pivot.
SliderElement DeclaredSlider = slider_element({
    .bitmap_id = 21,
    .position = {.x = 11, .y = 12},
    .gauge = &Owner,
    .children = Children,
    .failures = Failures,
    .image_flags = 0x83,
    .special_flags = 0x5,
    .x_source = 31,
    .x_scale = 1.5,
    .y_source = 32,
    .y_scale = 2.5,
    .x_callback = First,
    .y_callback = Second,
});
SliderElement WrittenSlider = {
    .header = header(ElementKind::Slider, 21, {}),
    .x_source = {.id = 31},
    .x_scale = 1.5,
    .y_source = {.id = 32},
    .y_scale = 2.5,
    .x_callback = First,
    .y_callback = Second,
};

MovingImageElement DeclaredStrip = moving_image_element({
    .bitmap_id = 22,
    .position = {.x = 11, .y = 12},
    .gauge = &Owner,
    .children = Children,
    .failures = Failures,
    .image_flags = 0x83,
    .special_flags = 0x5,
    .x_source = 31,
    .x_min = 1.0,
    .x_max = 2.0,
    .y_source = 32,
    .y_min = 3.0,
    .y_max = 4.0,
    .x_callback = First,
    .y_callback = Second,
});
MovingImageElement WrittenStrip = {
    .header = header(ElementKind::MovingImage, 22, {}),
    .x_source = {.id = 31},
    .x_min = 1.0,
    .x_max = 2.0,
    .y_source = {.id = 32},
    .y_min = 3.0,
    .y_max = 4.0,
    .x_callback = First,
    .y_callback = Second,
};

// The only declaration given a pivot, so a pivot that is dropped or swapped with position shows up
// here.
SpriteElement DeclaredSprite = sprite_element({
    .bitmap_id = 23,
    .position = {.x = 11, .y = 12},
    .pivot = {.x = 13, .y = 14},
    .gauge = &Owner,
    .children = Children,
    .failures = Failures,
    .image_flags = 0x83,
    .special_flags = 0x5,
    .x_source = 31,
    .x_scale = 1.5,
    .y_source = 32,
    .y_scale = 2.5,
    .angle_source = 33,
    .angle_scale = 3.5,
    .texture_scale_x = 0.25f,
    .texture_scale_y = 0.75f,
    .x_callback = First,
    .y_callback = Second,
    .angle_callback = Third,
});
SpriteElement WrittenSprite = {
    .header = header(ElementKind::Sprite, 23, {.x = 13, .y = 14}),
    .x_source = {.id = 31},
    .x_scale = 1.5,
    .y_source = {.id = 32},
    .y_scale = 2.5,
    .angle_source = {.id = 33},
    .angle_scale = 3.5,
    .texture_scale_x = 0.25f,
    .texture_scale_y = 0.75f,
    .x_callback = First,
    .y_callback = Second,
    .angle_callback = Third,
};

// No bitmap_id, kind or text is given; the written record expects -1, ElementKind::String and a
// null text pointer.
StringElement800 DeclaredString = string_element_800({
    .position = {.x = 11, .y = 12},
    .gauge = &Owner,
    .children = Children,
    .failures = Failures,
    .image_flags = 0x83,
    .special_flags = 0x5,
    .sources = {31, 32, 33},
    .box_width = 41,
    .box_height = 42,
    .fore_colour = 0x51,
    .back_colour = 0x52,
    .highlight_colour = 0x53,
    .font_face = "Glass Gauge",
    .font_weight = 100,
    .charset = 2,
    .format_flags = 0x25,
    .char_count = 16960,
    .highlight_list = kHighlights,
    .callback = First,
});
// Only the nested string member is set, so any other members of StringElement800 are zero and the
// declaration must leave them zero too.
StringElement800 WrittenString = {
    .string =
        {
            .header = header(ElementKind::String, -1, {}),
            .sources = {{.id = 31}, {.id = 32}, {.id = 33}},
            .text = nullptr,
            .box_width = 41,
            .box_height = 42,
            .fore_colour = 0x51,
            .back_colour = 0x52,
            .highlight_colour = 0x53,
            .font_face = "Glass Gauge",
            .font_weight = 100,
            .charset = 2,
            .format_flags = 0x25,
            .char_count = 16960,
            .highlight_list = kHighlights,
            .callback = First,
        },
};

// One expectation per record kind, so a failure names the declaration that went wrong.
TEST(Declarations, MakeTheRecordsWrittenFieldByField) {
  EXPECT_TRUE(same_bytes(DeclaredSlider, WrittenSlider));
  EXPECT_TRUE(same_bytes(DeclaredStrip, WrittenStrip));
  EXPECT_TRUE(same_bytes(DeclaredSprite, WrittenSprite));
  EXPECT_TRUE(same_bytes(DeclaredString, WrittenString));
}

}  // namespace
