/*
 * Checks and reads the files the host takes as input, and turns each failure into a HostError
 * whose message begins with the path. check_input_file and check_file_exists only test a path
 * before it is used. read_regular_file reads a whole regular file within a byte limit, and
 * open_input_file opens a stream. is_folder and list_directory examine folders and treat errors as
 * no folder or no entries.
 */
#include "input_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/host_error.h"

namespace panel_host {
namespace {

namespace fs = std::filesystem;

struct FileClose {
  // Lets unique_ptr close the FILE on every return and every throw.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Completes a message of the form "path: ...", so each text starts with a verb.
std::string kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "is a directory";
    case fs::file_type::block:
    case fs::file_type::character:
      return "is a device, not a file";
    case fs::file_type::fifo:
      return "is a pipe, not a file";
    case fs::file_type::socket:
      return "is a socket, not a file";
    default:
      return "is not a regular file";
  }
}

}  // namespace

void check_input_file(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A status that cannot be read at all gives none, not not_found, and is left for fopen to report
  // below.
  if (status.type() == fs::file_type::not_found) throw HostError(path + ": no such file");
  // /dev/null is the usual empty input; other devices may never end.
  const bool empty_device =
      status.type() == fs::file_type::character && fs::canonical(path, error) == "/dev/null";
  // Pipes are allowed; unknown and none pass so that opening the file decides.
  if (status.type() != fs::file_type::regular && status.type() != fs::file_type::fifo && !empty_device &&
      status.type() != fs::file_type::unknown && status.type() != fs::file_type::none)
    throw HostError(path + ": " + kind_of(status.type()));
  // Opened only to prove it can be read; it closes again when the function returns.
  const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw HostError(path + ": cannot be read: " + std::strerror(errno));
}

std::vector<std::uint8_t> read_regular_file(const std::string& path, std::uintmax_t largest) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) throw HostError(path + ": cannot be read: " + error.message());
  if (status.type() != fs::file_type::regular) throw HostError(path + ": " + kind_of(status.type()));
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) throw HostError(path + ": cannot be read: " + error.message());
  const std::string limit = "; the host reads at most " + std::to_string(largest);
  // With largest 1000, a 4096-byte file fails here before any byte is read.
  if (size > largest) throw HostError(path + ": is " + std::to_string(size) + " bytes" + limit);
  const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw HostError(path + ": cannot be read: " + std::strerror(errno));
  // The file may grow under us: read what is there now, within the limit.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  for (;;) {
    got += std::fread(bytes.data() + got, 1, bytes.size() - got, file.get());
    if (std::ferror(file.get())) throw HostError(path + ": cannot be read: " + std::strerror(errno));
    if (std::feof(file.get())) break;
    // got can exceed largest only by filling a buffer of largest + 1 bytes, so the file grew past
    // the limit.
    if (got > largest) throw HostError(path + ": grew while it was read" + limit);
    if (got == bytes.size())
      bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(got * 2, largest + 1)));
  }
  // Trims the spare byte and any unused growth, leaving exactly the bytes read.
  bytes.resize(got);
  return bytes;
}

std::ifstream open_input_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw HostError(path + ": cannot be read");
  return file;
}

void check_file_exists(const std::string& path, const std::string& what) {
  std::error_code error;
  // An error while checking counts as no such file.
  if (!fs::exists(path, error)) throw HostError(path + ": no such file");
  if (fs::is_directory(path, error)) throw HostError(path + ": is a directory, not " + what);
}

bool is_folder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::vector<std::string> list_directory(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // Iteration stops at the first error and returns the names found so far; a missing folder gives
  // an empty list. Only bare names are returned, without the folder.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    names.push_back(entry->path().filename().string());
  return names;
}

}  // namespace panel_host
