// Draws one gauge instance from its records and the host's placement: each
// element in drawing order, with its image flags (transparency, bright, hidden)
// and the panel's night.
#pragma once

#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bitmap_surfaces.h"
#include "device_rect.h"
#include "fonts.h"
#include "runtime/gauge_instance.h"
#include "string_picture.h"

namespace panel_host {

// Where a gauge lands on the target: its top-left device pixel and its size
// in device pixels (the root bitmap stretched to it).
struct GaugeView {
  int x, y, width, height;
};

// Damaged rectangles as they are found, made into a region once per paint:
// growing a region a rectangle at a time costs the square of their number.
using DamageBoxes = std::vector<pixman_box32_t>;

class GaugePainter {
 public:
  GaugePainter(GaugeInstance& instance, BitmapSurfaces& bitmaps, FontLibrary& fonts);

  GaugeInstance& instance() const { return instance_; }
  // The root bitmap's size: the gauge's own pixels.
  BitmapSize size() const { return size_; }

  // Draws the bitmaps of elements [first, last) of the drawing order onto
  // `target`, whose user space must be device space; clipped to the gauge.
  // Needles and strings are drawn into pictures of their own by refresh().
  void paint(cairo_t* target, const GaugeView& view, bool night, std::size_t first, std::size_t last);
  void paint(cairo_t* target, const GaugeView& view, bool night) {
    paint(target, view, night, 0, instance_.elements().size());
  }

  // Brings every element's picture (the element drawn alone, in device
  // pixels) up to date with the gauge's state; a picture is drawn again only
  // when its look changed. The rectangles of elements that changed since the
  // last refresh, where they were and where they are, are added to `damage`;
  // those of elements [0, base_end), which the caller draws into a base
  // picture with paint() instead, also to `base_damage`.
  void refresh(const GaugeView& view, bool night, std::size_t base_end, DamageBoxes& damage,
               DamageBoxes& base_damage);
  // Lays the pictures of elements [first, end) over `frame` as they are,
  // those that reach into `region` (the frame's clip) only.
  void compose(pixman_image_t* frame, std::size_t first, const pixman_region32_t* region) const;
  // Forgets every picture: the next refresh draws them all.
  void forget_pictures();

  // The leading elements whose look is only which bitmap they show, whether
  // they show and whether they are dark: static images and icons.
  std::size_t still_prefix() const { return still_prefix_; }

 private:
  void paint_element(cairo_t* cr, const ElementState& state, const GaugeView& view, bool night);
  void paint_bitmap(cairo_t* cr, const ElementState& state, std::int32_t id, double x, double y, bool dark);
  void paint_moving_image(cairo_t* cr, const ElementState& state, bool dark);
  void paint_sprite(cairo_t* cr, const ElementState& state, bool dark);

  // What an element's picture depends on besides the view.
  struct ElementLook {
    std::int32_t picture = 0;
    std::uint32_t flags = 0;  // transparent, dark, hidden
    double angle = 0, dx = 0, dy = 0;
    std::int32_t x = 0, y = 0;  // the element's position
    // Bit for bit, so that a NaN placement compares equal to itself.
    bool same_as(const ElementLook& other) const;
  };
  struct ElementPicture {
    Surface surface;
    PixmanImage image;
    Context context;  // kept with the surface: drawing makes none
    DeviceRect rect;  // where it lands; empty when the element shows nothing
    // Turned needles: the bands of the rectangle the needle reaches into;
    // outside them the picture is transparent. Empty: all of the rectangle.
    std::vector<DeviceRect> spans;
    // Turned needles: the bands of the surface drawn on, all of it that is
    // not transparent, cleared before the needle is drawn again.
    std::vector<DeviceRect> inked;
    ElementLook look;
    bool drawn = false;
  };
  ElementLook look_of(const ElementState& state, bool night) const;
  // Not hidden, and every bitmap it shows now is in the module (one that
  // is not was warned of when the module was loaded, and is drawn as nothing).
  bool shows(const ElementState& state);
  DeviceRect extent(const ElementState& state, const GaugeView& view);
  static void clear_inked(ElementPicture& picture);
  // What can show of a needle's bitmap: its pixels that are not black when
  // it is drawn transparent, else all of it. Nothing is sampled outside.
  BitmapBox needle_shown(const gauge_kit::ElementHeader& element);
  void draw_picture(std::size_t index, const GaugeView& view, bool night);
  void draw_needle_picture(const ElementState& state, const GaugeView& view, bool dark,
                           ElementPicture& picture);
  // Whether the string's picture changed.
  bool prepare_string(const ElementState& state, std::size_t index, const GaugeView& view, bool dark);

  GaugeInstance& instance_;
  BitmapSurfaces& bitmaps_;
  FontLibrary& fonts_;
  BitmapSize size_;
  std::size_t still_prefix_ = 0;
  std::vector<StringPicture> strings_;    // one per element, used by strings
  std::vector<ElementPicture> pictures_;  // one per element, used by the others
  GaugeView pictures_view_ = {0, 0, 0, 0};
};

}  // namespace panel_host
