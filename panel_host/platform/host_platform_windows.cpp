// Windows side of the host's platform layer.
// The order matters: winsock2.h before windows.h, iphlpapi.h after both.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <malloc.h>
// clang-format on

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
  // A name of this process that no other folder has yet.
  const unsigned long process = GetCurrentProcessId();
  fs::path folder;
  for (unsigned attempt = 0;; ++attempt) {
    folder = temporary / ("panel-host-" + std::to_string(process) + "-" + std::to_string(attempt));
    // create_directory returns false with no error when the folder already exists, so the loop
    // tries the next number; any real failure throws.
    if (fs::create_directory(folder, error)) break;
    if (error) throw std::runtime_error(folder.string() + ": cannot be created (" + error.message() + ")");
  }
  PrivateCopy copy{folder.string(), (folder / fs::path(file).filename()).string()};
  if (!fs::copy_file(file, copy.file, error)) {
    // The folder is removed before the throw, so a failed copy leaves nothing behind.
    remove_private_folder(copy);
    throw std::runtime_error("cannot be copied to " + copy.folder + " (" + error.message() + ")");
  }
  return copy;
}

void leave_current_folder_out_of_library_search() {
  // Any DLL directory takes the current folder's place in the search; the
  // system folder is searched anyway. (Wine keeps the current folder for an
  // empty one.)
  char system_folder[MAX_PATH];
  // GetSystemDirectoryA returns 0 on failure and the needed size when the buffer is too small.
  // Only a length that fits means the buffer holds the whole path.
  const UINT length = GetSystemDirectoryA(system_folder, MAX_PATH);
  // Otherwise an empty directory is set, which removes the current folder from the search on
  // Windows itself.
  SetDllDirectoryA(length > 0 && length < MAX_PATH ? system_folder : "");
}

std::string own_executable_path() {
  // 32768 wide characters is the longest extended-length path Windows allows.
  wchar_t name[32768];
  const DWORD length = GetModuleFileNameW(nullptr, name, static_cast<DWORD>(std::size(name)));
  // When the name is cut short, GetModuleFileNameW returns the full buffer size, so that length
  // counts as a failure as well.
  if (length == 0 || length >= std::size(name)) return {};
  return std::filesystem::path(std::wstring(name, length)).string();
}

std::vector<std::string> network_addresses() {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // On ERROR_BUFFER_OVERFLOW, GetAdaptersAddresses writes the size it needs into size, and the
  // next pass resizes to it. Three tries allow for adapters that appear between calls.
  for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = GetAdaptersAddresses(AF_UNSPEC,
                                  GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                  nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  // Any other error, or an overflow on the third try, yields no addresses.
  if (result != NO_ERROR) return {};
  std::vector<std::string> addresses;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    // Only adapters that are up are used, and the software loopback adapter is skipped whole.
    if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
      const sockaddr* address = unicast->Address.lpSockaddr;
      char text[64] = {};
      if (address->sa_family == AF_INET) {
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
        if ((ntohl(ipv4->sin_addr.s_addr) >> 16) == 0xA9FE) continue;  // 169.254/16, link-local
        inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text);
      } else if (address->sa_family == AF_INET6) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LINKLOCAL(&ipv6->sin6_addr) || IN6_IS_ADDR_LOOPBACK(&ipv6->sin6_addr)) continue;
        inet_ntop(AF_INET6, &ipv6->sin6_addr, text, sizeof text);
      } else {
        continue;
      }
      // The buffer starts zeroed, so an address that inet_ntop did not write is left out.
      if (text[0] != '\0') addresses.emplace_back(text);
    }
  }
  return addresses;
}

void release_free_memory() {
  // _heapmin hands unused heap memory back to the system.
  _heapmin();
}

}  // namespace gauge_platform
