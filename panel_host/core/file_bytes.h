// Reading a whole input file the user names, refused cleanly when it is a
// directory, a device or larger than the host reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel_host {

// The bytes of regular file `path`, at most `largest` of them; throws
// HostError "PATH: what is wrong".
std::vector<std::uint8_t> read_regular_file(const std::string& path, std::uintmax_t largest);

}  // namespace panel_host
