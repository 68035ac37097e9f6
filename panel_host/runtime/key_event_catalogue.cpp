/*
 * A fixed table of the key event ids the host names, handed out as a read-only span. At compile
 * time the static_assert rejects the table unless its ids are in order, which is what lets callers
 * rely on ascending ids. The comparison is strict, so equal neighbouring ids would still pass it.
 */
#include "key_event_catalogue.h"

#include <algorithm>
#include <iterator>

namespace panel_host {
namespace {

// clang-format off
constexpr CatalogueKeyEvent kCatalogue[] = {
    {.id = 65657, .name = "clock: set back"},                // 0x10079
    {.id = 65658, .name = "clock: set forward"},             // 0x1007A
    {.id = 65877, .name = "magnetic compass: increase"},     // 0x10155
    {.id = 65878, .name = "magnetic compass: decrease"},     // 0x10156
    {.id = 65883, .name = "altimeter setting: increase"},    // 0x1015B
    {.id = 65884, .name = "altimeter setting: decrease"},    // 0x1015C
    {.id = 66080, .name = "fuel selector: left tank"},       // 0x10220
    {.id = 66081, .name = "fuel selector: right tank"},      // 0x10221
};
// clang-format on

static_assert(std::is_sorted(std::begin(kCatalogue), std::end(kCatalogue),
                             [](const CatalogueKeyEvent& a, const CatalogueKeyEvent& b) {
                               return a.id < b.id;
                             }),
              "the catalogue is kept in id order");

}  // namespace

std::span<const CatalogueKeyEvent> key_event_catalogue() {
  // The span covers the whole static array and stays valid for the life of the program.
  return {kCatalogue, std::size(kCatalogue)};
}

}  // namespace panel_host
