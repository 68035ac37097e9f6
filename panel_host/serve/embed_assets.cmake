# Writes OUTPUT: a C++ file holding every file of PAGE_DIR as bytes, with the
# table find_embedded_asset() looks names up in. Run as cmake -P at build time.
file(GLOB_RECURSE assets RELATIVE "${PAGE_DIR}" "${PAGE_DIR}/*")
list(SORT assets)
set(content_types
  ".html=text/html; charset=utf-8" ".css=text/css; charset=utf-8" ".js=text/javascript; charset=utf-8"
  ".mjs=text/javascript; charset=utf-8" ".json=application/json" ".svg=image/svg+xml" ".png=image/png"
  ".ico=image/x-icon" ".woff2=font/woff2" ".txt=text/plain; charset=utf-8")
set(arrays "")
set(rows "")
set(index 0)
foreach(asset IN LISTS assets)
  file(READ "${PAGE_DIR}/${asset}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX MATCH "\\.[^.]*$" extension "${asset}")
  string(TOLOWER "${extension}" extension)
  set(type "application/octet-stream")
  foreach(pair IN LISTS content_types)
    string(FIND "${pair}" "=" equals)
    string(SUBSTRING "${pair}" 0 ${equals} known)
    if(known STREQUAL extension)
      math(EXPR after "${equals} + 1")
      string(SUBSTRING "${pair}" ${after} -1 type)
    endif()
  endforeach()
  string(APPEND arrays "alignas(8) const unsigned char asset_${index}[] = {${bytes}0};\n")
  string(APPEND rows "    {\"${asset}\", \"${type}\", {reinterpret_cast<const char*>(asset_${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from panel_host/serve/page by embed_assets.cmake; do not edit.
#include \"embedded_assets.h\"

#include <algorithm>
#include <iterator>

namespace panel_host {
namespace {

${arrays}
const EmbeddedAsset kAssets[] = {
${rows}    {\"\", \"\", {}},
};

}  // namespace

const EmbeddedAsset* find_embedded_asset(std::string_view name) {
  const auto found = std::find_if(std::begin(kAssets), std::end(kAssets) - 1,
                                  [&](const EmbeddedAsset& asset) { return asset.name == name; });
  return found == std::end(kAssets) - 1 ? nullptr : found;
}

}  // namespace panel_host
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
