// Records at the edges of the 32-bit range: refused at load with the module,
// gauge and record named, or computed in wider integers; trees that share or
// loop an element.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "common/host_error.h"
#include "runtime/host.h"
#include "runtime/mouse_regions.h"
#include "runtime/record_checks.h"

namespace {

using namespace gauge_kit;

// The ends of the 32-bit range, which the cases put into bitmap ids, positions and pivots, where
// the next id or a following picture would fall outside the range.
constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

// Every element starts at the origin with no gauge, children or failure list and zero flags, so
// each case differs from the base gauge only in what its change sets.
ElementHeader element_header(ElementKind kind, std::int32_t bitmap_id) {
  return {.kind = kind,
          .bitmap_id = bitmap_id,
          .position = {.x = 0, .y = 0},
          .pivot = {.x = 0, .y = 0},
          .gauge = nullptr,
          .children = nullptr,
          .failures = nullptr,
          .image_flags = 0,
          .special_flags = 0};
}

// A gauge the test builds: a face (element 0) with a needle (element 1) and a
// moving image (element 2) as children; each case changes one thing.
struct BuiltGauge {
  // Element 0 and the only entry of the gauge's element list; the other elements are reached
  // through its children.
  StaticImageElement face{};
  NeedleElement needle{};
  MovingImageElement strip{};
  // Sprite and icon stay out of the tree until a case puts one in as element 2 through
  // second_child.
  SpriteElement sprite{};
  IconElement icon{};
  // Null-ended child list of the face: the needle becomes element 1 and the moving image element
  // 2, in that order.
  ElementHeader* face_children[3] = {&needle.header, &strip.header, nullptr};
  // Spare null-ended list that a case hangs under the moving image, to give the needle a second
  // parent or to lead back to the face.
  ElementHeader* other_children[2] = {nullptr, nullptr};
  ElementHeader* list[1] = {&face.header};
  // More records than the 256 the refusal names, so a list with no end record reaches the limit
  // inside the array; zero-initialised, so any record left untouched has key 0.
  FailureRecord failures[300] = {};
  GaugeHeader header{};

  // The bitmap ids leave room for the extra ids each kind takes in the refusals: the moving
  // image's window is 4, the sprite's mask 6, and the icon's two pictures 7 and 8, so the
  // unchanged gauge is accepted.
  BuiltGauge() {
    face.header = element_header(ElementKind::StaticImage, 1);
    face.header.children = face_children;
    needle.header = element_header(ElementKind::Needle, 2);
    strip.header = element_header(ElementKind::MovingImage, 3);
    sprite.header = element_header(ElementKind::Sprite, 5);
    icon.header = element_header(ElementKind::Icon, 7);
    icon.icon_count = 2;
    header.version = kHeaderVersion800;
    header.name = "Built";
    header.element_list = list;
  }
  // Puts `element` in the moving image's place, as element 2.
  void second_child(ElementHeader& element) { face_children[1] = &element; }
};

// One case: a change applied to a fresh gauge, and the refusal text expected after the module and
// gauge prefix.
struct RecordCase {
  const char* name;
  void (*change)(BuiltGauge&);
  const char* refusal;  // nullptr: accepted
};

// Shows the case's name in gtest's output instead of the struct's bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.name;
}

class RecordLimits : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordLimits, AreRefusedAtLoadWithModuleGaugeAndRecordNamed) {
  BuiltGauge gauge;
  GetParam().change(gauge);
  // An accepted case must pass the same check without throwing anything.
  if (GetParam().refusal == nullptr) {
    EXPECT_NO_THROW(panel_host::check_gauge_header("built.gau", gauge.header));
    return;
  }
  // The check must throw HostError for a refused case; any other exception escapes and fails the
  // test.
  try {
    panel_host::check_gauge_header("built.gau", gauge.header);
    ADD_FAILURE() << "accepted";
  } catch (const panel_host::HostError& error) {
    // The message starts with the module file and the gauge's name from its header, followed by
    // the record's own text.
    EXPECT_EQ(error.what(), std::string("built.gau: gauge \"Built\": ") + GetParam().refusal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, RecordLimits,
    testing::ValuesIn<RecordCase>({
        {"WindowId", [](BuiltGauge& g) { g.strip.header.bitmap_id = kHighest; },
         "element 2 (moving_image): bitmap id 2147483647 leaves no id for its window (id + 1)"},
        {"MaskId",
         [](BuiltGauge& g) {
           // The sprite's mask would need id 2147483647 + 1, which lies past the 32-bit range.
           g.sprite.header.bitmap_id = kHighest;
           g.second_child(g.sprite.header);
         },
         "element 2 (sprite): bitmap id 2147483647 leaves no id for its mask (id + 1)"},
        {"IconIds",
         [](BuiltGauge& g) {
           // Three pictures need ids 2147483646, 2147483647 and 2147483648; the last is past the
           // range, while two pictures would still fit.
           g.icon.header.bitmap_id = kHighest - 1;
           g.icon.icon_count = 3;
           g.second_child(g.icon.header);
         },
         "element 2 (icon): bitmap id 2147483646 with 3 pictures runs past the last bitmap id 2147483647"},
        {"Position",
         [](BuiltGauge& g) {
           // x sits at the top of the range, far past the +-1000000 pixel limit; y alone is within
           // it.
           g.needle.header.position = {kHighest, 0};
         },
         "element 1 (needle): position (2147483647, 0) is beyond +-1000000 pixels"},
        {"Pivot",
         [](BuiltGauge& g) {
           // The pivot is checked against the same limit as the position, here on its y at the
           // bottom of the range.
           g.needle.header.pivot = {0, kLowest};
         },
         "element 1 (needle): pivot (0, -2147483648) is beyond +-1000000 pixels"},
        {"FailureListWithoutEnd",
         [](BuiltGauge& g) {
           // No record keeps key 0, so none of the 300 can end the list; the accepted case at the
           // limit shows a key-0 record ending it.
           for (FailureRecord& record : g.failures) record.key = 1;
           g.strip.header.failures = g.failures;
         },
         "element 2 (moving_image): failure list has more than 256 records (no end record?)"},
        {"ChildOfTwoParents",
         [](BuiltGauge& g) {
           // The needle is now listed both under the face and under the moving image, and the
           // refusal names both parents by element number.
           g.other_children[0] = &g.needle.header;
           g.strip.header.children = g.other_children;
         },
         "element 1 is a child of two parents (element 0 and element 2)"},
        {"ChildListedTwice", [](BuiltGauge& g) { g.face_children[1] = &g.needle.header; },
         "element 1 is listed twice as a child of element 0"},
        {"Loop",
         [](BuiltGauge& g) {
           // The face goes under the moving image, which is under the face, so the face becomes
           // its own descendant.
           g.other_children[0] = &g.face.header;
           g.strip.header.children = g.other_children;
         },
         "element tree contains a loop (element 0 is its own descendant)"},
        // At the limits, and accepted.
        {"LastIconId",
         [](BuiltGauge& g) {
           // One picture at the last id needs no id past the range, so this is accepted.
           g.icon.header.bitmap_id = kHighest;
           g.icon.icon_count = 1;
           g.second_child(g.icon.header);
         },
         nullptr},
        {"WindowIdAtTheEnd", [](BuiltGauge& g) { g.strip.header.bitmap_id = kHighest - 1; }, nullptr},
        {"FarthestPosition",
         [](BuiltGauge& g) {
           // Both coordinates lie exactly on the limit, one at each sign, so the bound includes
           // its ends.
           g.needle.header.position = {-1'000'000, 1'000'000};
         },
         nullptr},
        {"FailureListEndsAtTheLimit",
         [](BuiltGauge& g) {
           // Records 0 through kMaxFailureRecords - 2 get key 1, and record kMaxFailureRecords - 1
           // stays zero as the end, so the list is exactly at the limit counting its end.
           for (std::size_t i = 0; i + 1 < panel_host::kMaxFailureRecords; ++i) g.failures[i].key = 1;
           g.strip.header.failures = g.failures;
         },
         nullptr},
    }));

// Box edges past the 32-bit range (a parent near its end, regions nested in
// it) are added up in wider integers.
TEST(MouseBoxes, NestedOffsetsPastTheIntegerRangeStillMatch) {
  using Kind = MouseRectKind;
  // Builds one region: only children take a left single click, and the cases give parents and end
  // records cursor -1.
  const auto rect = [](Kind kind, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       std::int32_t cursor) {
    return MouseRect{.kind = kind,
                     .x = x,
                     .y = y,
                     .width = width,
                     .height = height,
                     .cursor = cursor,
                     .tooltip_id = 0,
                     .mouse_flags = kind == Kind::Child ? kMouseLeftSingle : 0,
                     .key_event = 0,
                     .target = {.callback = nullptr},
                     .data = nullptr};
  };
  // The child's offsets are from its parent, so it covers x from 2147483637 to 2147483657, past
  // the range; the second parent opens inside the first, and the two EndOfParent records close
  // them in turn.
  const MouseRect list[] = {
      rect(Kind::Parent, kHighest - 10, 0, 100, 100, -1),
      rect(Kind::Child, 0, 0, 20, 20, 3),
      rect(Kind::Parent, kHighest, kHighest, kHighest, kHighest, -1),
      rect(Kind::Child, kHighest, 0, kHighest, 20, 4),
      rect(Kind::EndOfParent, 0, 0, 0, 0, -1),
      rect(Kind::EndOfParent, 0, 0, 0, 0, -1),
      rect(Kind::EndOfList, 0, 0, 0, 0, -1),
  };
  // The child's left edge, its middle and the top of the range all fall inside the child.
  for (const int x : {kHighest - 10, kHighest - 5, kHighest}) {
    const panel_host::MouseHit hit = panel_host::hit_test(list, 200, 200, x, 5);
    EXPECT_EQ(hit.rect, 1) << x;
    EXPECT_EQ(hit.cursor, 3) << x;
  }
  // y = 2147483647 lies outside the first parent's height of 100, and the nested parent's child
  // lies further out still, so nothing matches.
  EXPECT_EQ(panel_host::hit_test(list, 200, 200, kHighest, kHighest).rect, -1);
  // One pixel left of the first parent's edge, so no region matches and the result is -1.
  EXPECT_EQ(panel_host::hit_test(list, 200, 200, kHighest - 11, 5).rect, -1);
}

// Scale points at the ends of the range, read from the needle's position.
TEST(FarScale, PointsAtTheEndsOfTheRangeGiveTheirDirections) {
  panel_host::Host host;
  panel_host::LoadedModule& module = host.load(RECORDS_PROBE_MODULE);
  panel_host::GaugeInstance& instance = host.create(module, module.gauge("FarScale"));
  // Element 1 of FarScale is its needle, and its scale table is read as the module gives it.
  const panel_host::ElementState& state = instance.elements()[1];
  const auto& needle = element_as<NeedleElement>(&state.element());
  ASSERT_EQ(needle.scale_points, 3u);
  EXPECT_DOUBLE_EQ(needle.scale[0].angle, 180.0);
  EXPECT_DOUBLE_EQ(needle.scale[1].angle, -90.0);
  EXPECT_DOUBLE_EQ(needle.scale[2].angle, 0.0);
  host.variables().set(9, 0.5);
  instance.update();
  // 225 lies between the first point's 180 and the second's -90 taken as 270, so the needle turns
  // through that quarter rather than back through 90.
  EXPECT_DOUBLE_EQ(state.placement.angle, 225.0);
}

}  // namespace
