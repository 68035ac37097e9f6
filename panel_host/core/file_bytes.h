// Reading a whole input file the user names, refused cleanly when it is a
// directory, a device or larger than the host reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel_host {

// Refuses, with HostError "PATH: what is wrong", an input that is missing, a
// directory, a device (but /dev/null) or a socket, or cannot be opened; a pipe
// is accepted.
void check_input_file(const std::string& path);

// The bytes of regular file `path`, at most `largest` of them; throws
// HostError "PATH: what is wrong".
std::vector<std::uint8_t> read_regular_file(const std::string& path, std::uintmax_t largest);

}  // namespace panel_host
