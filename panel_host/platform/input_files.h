// The files the user names: checked and read whole, refused cleanly when one
// is a directory, a device or larger than the host reads; folders listed.
#pragma once

#include <cstdint>
#include <fstream>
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

// `path` opened for reading in binary; throws HostError "PATH: cannot be read".
std::ifstream open_input_file(const std::string& path);

// Refuses, with HostError "PATH: no such file" or "PATH: is a directory,
// not WHAT", a path that names no file.
void check_file_exists(const std::string& path, const std::string& what);

// Whether `path` names a folder.
bool is_folder(const std::string& path);

// The names of `folder`'s entries; empty when it cannot be read.
std::vector<std::string> list_directory(const std::string& folder);

}  // namespace panel_host
