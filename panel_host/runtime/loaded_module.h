// A gauge module loaded into the host: its library, its records, and the
// import record the host has filled.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gauge_kit/host_interface.h"
#include "gauge_kit/platform.h"
#include "platform/host_platform.h"

namespace panel_host {

struct LinkageFields {
  std::uint32_t module_id;
  std::uint32_t flags;
  std::uint32_t status;
  std::uint32_t version;
};

class LoadedModule {
 public:
  // Loads `path`, checks its records, fills its import record with `services`
  // and calls module init. Throws HostError naming the file and the fault.
  // With `private_copy`, the library loaded is a copy of the file in a folder
  // of the host's own (removed when the module is unloaded), so that the
  // module finds no library beside it.
  LoadedModule(std::string path, gauge_kit::HostServices* services, bool private_copy = false);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  const std::string& path() const { return path_; }
  // The file the library was loaded from: `path`, or its private copy.
  const std::string& library_path() const { return copy_ ? copy_->file : path_; }
  gauge_platform::LibraryHandle library() const { return library_; }
  const LinkageFields& linkage() const { return linkage_; }
  const std::vector<gauge_kit::GaugeHeader*>& gauges() const { return gauges_; }
  const gauge_kit::ImportTable& import_table() const { return *import_table_; }

  // The gauge named `name`, matched without regard to letter case (an exact
  // match wins); null when the module has none.
  gauge_kit::GaugeHeader* find_gauge(const std::string& name) const;
  // As find_gauge; throws HostError naming the gauges there are.
  gauge_kit::GaugeHeader& gauge(const std::string& name) const;

 private:
  void release();

  std::string path_;
  std::optional<gauge_platform::PrivateCopy> copy_;
  gauge_platform::LibraryHandle library_ = nullptr;
  const void* linkage_record_ = nullptr;
  gauge_kit::ImportTable* import_table_ = nullptr;
  LinkageFields linkage_{};
  std::vector<gauge_kit::GaugeHeader*> gauges_;
};

}  // namespace panel_host
