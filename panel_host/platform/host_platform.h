// The host's side of our platform layer: what the panel host needs of the
// operating system beyond loading libraries. Never built into a module.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gauge_platform {

// A new folder of the host's own under the system's temporary folder, holding
// a copy of one file. A module loaded from there finds no library beside it.
struct PrivateCopy {
  std::string folder;
  std::string file;  // the copy, inside `folder`
};

// Copies `file` into a new private folder; throws std::runtime_error naming
// what failed.
PrivateCopy copy_into_private_folder(const std::string& file);

// Puts `file` into `folder` under its own name: a hard link where the system
// allows one (one file under two names, so that a library loaded through
// either is loaded once), else a copy. Throws std::runtime_error naming what
// failed.
void link_into_folder(const std::string& file, const std::string& folder);

// The library a module loads by the bare name `name` ("GaugeSound": the
// file GaugeSound.so, GaugeSound.dll on Windows) in the folder of `file`,
// when there is one.
std::optional<std::string> library_beside(const std::string& file, const std::string& name);

// Removes the folder and everything in it; errors are ignored (the system
// cleans its temporary folder).
void remove_private_folder(const PrivateCopy& copy);

// From now on, libraries loaded by bare name are not looked for in the
// current folder (Windows looks there by default; Linux never does).
void leave_current_folder_out_of_library_search();

// The file of the running executable; empty when the system does not say.
std::string own_executable_path();

// The numeric addresses of this machine's network interfaces that are up
// (IPv4 dotted, IPv6 without brackets), loopback and link-local ones left
// out: where other machines may reach a server listening on every address.
// Empty when the system does not say.
std::vector<std::string> network_addresses();

// Hands the memory the allocator holds free back to the system, so that a
// server's memory shrinks again after a burst (clients that were dropped).
void release_free_memory();

}  // namespace gauge_platform
