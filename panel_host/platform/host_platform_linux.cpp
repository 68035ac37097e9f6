// Linux side of the host's platform layer.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <malloc.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host_platform.h"

namespace gauge_platform {

PrivateCopy copy_into_private_folder(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) throw std::runtime_error("no temporary folder (" + error.message() + ")");
  std::string pattern = (temporary / "panel-host-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy of
  // the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr)
    throw std::runtime_error(pattern + ": cannot be created (" + std::strerror(errno) + ")");
  // The copy keeps the file's own name inside the new folder.
  PrivateCopy copy{name.data(), (fs::path(name.data()) / fs::path(file).filename()).string()};
  if (!fs::copy_file(file, copy.file, error)) {
    // The folder is removed before the throw, so a failed copy leaves nothing behind.
    remove_private_folder(copy);
    throw std::runtime_error("cannot be copied to " + copy.folder + " (" + error.message() + ")");
  }
  return copy;
}

// Nothing to do: the Linux dynamic loader does not search the current folder for bare names.
void leave_current_folder_out_of_library_search() {}

std::string own_executable_path() {
  std::error_code error;
  // /proc/self/exe is a symbolic link to the running executable; if it cannot be read, the empty
  // string is returned.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : executable.string();
}

std::vector<std::string> network_addresses() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return {};
  std::vector<std::string> addresses;
  for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
    // Entries without an address, interfaces that are down and loopback interfaces are skipped.
    if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 ||
        (entry->ifa_flags & IFF_LOOPBACK) != 0)
      continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (entry->ifa_addr->sa_family == AF_INET) {
      const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      const std::uint32_t host_order = ntohl(address->sin_addr.s_addr);
      if ((host_order >> 16) == 0xA9FE) continue;  // 169.254/16, link-local
      inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
    } else if (entry->ifa_addr->sa_family == AF_INET6) {
      const auto* address = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
      // Loopback is tested again per address, in case an interface carrying ::1 lacks the loopback
      // flag.
      if (IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr) || IN6_IS_ADDR_LOOPBACK(&address->sin6_addr)) continue;
      inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
    } else {
      // Other families, such as the link-layer entries getifaddrs also lists, have no numeric IP
      // address.
      continue;
    }
    // The buffer starts zeroed, so an address that inet_ntop did not write is left out.
    if (text[0] != '\0') addresses.emplace_back(text);
  }
  // Freed only after a successful getifaddrs; the early return has nothing to free.
  freeifaddrs(interfaces);
  return addresses;
}

void release_free_memory() {
  // The argument 0 asks that no padding be kept at the top of the heap.
  malloc_trim(0);
}

}  // namespace gauge_platform
