// JSON request bodies, parsed in time linear in their size: the number of
// values and the depth are counted in a first pass that stops at a limit,
// before anything is built.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace panel_host::net {

struct JsonLimits {
  std::size_t most_values = 10'000;  // every object, array, key and scalar counts one
  std::size_t most_depth = 64;
};

// The body as JSON; throws HttpError 400 naming what is wrong (not JSON, too
// many values, too deep).
nlohmann::json parse_json_body(std::string_view body, const JsonLimits& limits = {});

}  // namespace panel_host::net
