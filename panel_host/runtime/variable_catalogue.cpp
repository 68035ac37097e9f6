/*
 * Holds a fixed, id-ordered table of host variables and looks ids up by binary search; an id not
 * in the table gets a made-up name, no unit and a range centred on the value it has now. The
 * static_assert keeps the order lower_bound depends on, so a row added out of id order stops the
 * build.
 */
#include "variable_catalogue.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace panel_host {
namespace {

// clang-format off
constexpr CatalogueVariable kCatalogue[] = {
    {.id = 3,   .name = "clock hour",                 .unit = "h",                         .min = 0,     .max = 23},
    {.id = 4,   .name = "clock minute",               .unit = "min",                       .min = 0,     .max = 59},
    {.id = 5,   .name = "clock second",               .unit = "s",                         .min = 0,     .max = 59},
    {.id = 39,  .name = "ADF needle bearing",         .unit = "degrees",                   .min = 0,     .max = 360},
    {.id = 61,  .name = "indicated airspeed",         .unit = "knots",                     .min = 0,     .max = 200},
    {.id = 69,  .name = "turn-coordinator ball",      .unit = "-127 ... 127 full deflection", .min = -127, .max = 127},
    {.id = 70,  .name = "turn rate",                  .unit = "1/182 degree per second",   .min = -900,  .max = 900},
    {.id = 74,  .name = "indicated altitude",         .unit = "feet",                      .min = -1000, .max = 20000},
    {.id = 75,  .name = "altimeter setting",          .unit = "hPa",                       .min = 950,   .max = 1050},
    {.id = 76,  .name = "altimeter setting",          .unit = "inHg",                      .min = 28,    .max = 31},
    {.id = 83,  .name = "heading indicator",          .unit = "degrees",                   .min = 0,     .max = 360},
    {.id = 84,  .name = "magnetic compass heading",   .unit = "degrees",                   .min = 0,     .max = 360},
    {.id = 108, .name = "fuel weight",                .unit = "pounds",                    .min = 0,     .max = 600},
    {.id = 351, .name = "load factor",                .unit = "624 = 1 g",                 .min = -3120, .max = 6240},
    {.id = 390, .name = "engine speed",               .unit = "rpm",                       .min = 0,     .max = 3000},
    {.id = 415, .name = "cylinder-head temperature",  .unit = "degrees Rankine",           .min = 460,   .max = 960},
    {.id = 416, .name = "oil temperature",            .unit = "degrees Rankine",           .min = 460,   .max = 960},
    {.id = 556, .name = "vertical speed",             .unit = "feet per second",           .min = -70,   .max = 70},
    {.id = 607, .name = "hour-meter time",            .unit = "seconds",                   .min = 0,     .max = 36000000},
    {.id = 791, .name = "bar marker",                 .unit = "percent",                   .min = 0,     .max = 106},
};
// clang-format on

static_assert(std::is_sorted(std::begin(kCatalogue), std::end(kCatalogue),
                             [](const CatalogueVariable& a, const CatalogueVariable& b) {
                               // is_sorted with a strict less-than accepts equal neighbours, so a
                               // repeated id still compiles and lookups return its first row.
                               return a.id < b.id;
                             }),
              "the catalogue is kept in id order");

// A range for a variable the catalogue does not know: the value give or take
// its own size, at least 100 either way.
constexpr double kSmallestUnknownSpan = 100.0;
// Clamping the centre to this keeps an unknown variable's range finite and bounded however large
// its value.
constexpr double kLargestUnknownSpan = 1e12;

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const CatalogueVariable> variable_catalogue() {
  return {kCatalogue, std::size(kCatalogue)};
}

VariableDescription describe_variable(std::uint32_t id, double value) {
  // lower_bound gives the first row whose id is not below `id`; only an exact id match counts as
  // catalogued.
  const auto found =
      std::lower_bound(std::begin(kCatalogue), std::end(kCatalogue), id,
                       [](const CatalogueVariable& row, std::uint32_t key) { return row.id < key; });
  if (found != std::end(kCatalogue) && found->id == id)
    return {.id = id,
            .name = found->name,
            .unit = found->unit,
            .min = found->min,
            .max = found->max,
            .catalogued = true};
  // A NaN or infinite value centres the range on 0.
  const double centre =
      std::isfinite(value) ? std::clamp(value, -kLargestUnknownSpan, kLargestUnknownSpan) : 0.0;
  // The range is the centre give or take its own size, at least 100: value 30 gives -70 ... 130,
  // value -500 gives -1000 ... 0, value 1e15 is clamped to 1e12 and gives 0 ... 2e12.
  const double span = std::max(kSmallestUnknownSpan, std::abs(centre));
  return {.id = id,
          .name = "variable " + std::to_string(id),
          .unit = "",
          .min = centre - span,
          .max = centre + span,
          .catalogued = false};
}

}  // namespace panel_host
