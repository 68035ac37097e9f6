/*
 * Loads a gauge module from a private copy, checks its exported Linkage and ImportTable records
 * and collects its gauge headers. It then fills in the host's service table and runs the init
 * routine, with every step that runs module code going through ModuleCalls. close() runs deinit
 * and unloads; after a fault the module is not called again and its library stays mapped. Loader
 * messages are rewritten to show the user's path rather than the copy's.
 */
#include "loaded_module.h"

#include <cstring>

#include "common/host_error.h"
#include "common/names.h"
#include "module_calls.h"
#include "platform/input_files.h"
#include "private_copies.h"
#include "record_checks.h"

namespace panel_host {
namespace {

// Bounds the scan of the gauge list in case its null end marker is missing.
constexpr std::size_t kMaxGauges = 256;

}  // namespace

// The loader's words name the private copy; the user knows the module by its own path.
std::string LoadedModule::as_original(std::string reason) const {
  const std::string& copy = library_path();
  if (copy.empty() || copy == path_) return reason;
  // Each search resumes after the inserted path, so a user path that contains the copy's path is
  // not replaced again.
  for (std::size_t at = reason.find(copy); at != std::string::npos; at = reason.find(copy, at + path_.size()))
    reason.replace(at, copy.size(), path_);
  return reason;
}

LoadedModule::LoadedModule(std::string path, gauge_kit::HostServices* services, ModuleCalls& calls,
                           PrivateCopies& copies)
    : path_(std::move(path)), calls_(calls), subject_(CallSubject::of(path_, "", 0)) {
  check_file_exists(path_, "a gauge module");
  // The copy is made before the try; if copying throws, there is nothing to remove.
  copy_ = copies.copy_module(path_);
  try {
    char reason[512] = {};
    // Loading runs through the call guard like any other entry into the module's code.
    library_ = calls_.call(*this, subject_, CallbackKind::LibraryLoad, -1, [&] {
      return gauge_platform::load_library_path(library_path().c_str(), reason, sizeof reason);
    });
    if (library_ == nullptr)
      throw HostError(path_ + ": not a loadable gauge module (" + as_original(reason) + ")");
    linkage_record_ = gauge_platform::find_data(library_, "Linkage");
    if (linkage_record_ == nullptr) throw HostError(path_ + ": exports no Linkage record");
    import_table_ = static_cast<gauge_kit::ImportTable*>(gauge_platform::find_data(library_, "ImportTable"));
    if (import_table_ == nullptr) throw HostError(path_ + ": exports no ImportTable record");
    const auto* fields = static_cast<const gauge_kit::LinkagePrefix*>(linkage_record_);
    linkage_ = {fields->module_id, fields->flags, fields->status, fields->version};
    if (linkage_.module_id != gauge_kit::kModuleId)
      throw HostError(path_ + ": Linkage has module id " + std::to_string(linkage_.module_id) +
                      ", expected 19 (0x13)");
    gauge_kit::GaugeHeader* const* list = gauge_kit::linkage_gauges(linkage_record_);
    // The list ends at a null entry; reaching the 257th entry without one throws.
    for (std::size_t i = 0; list[i] != nullptr; ++i) {
      if (i == kMaxGauges) throw HostError(path_ + ": Linkage lists more than 256 gauges (no end marker?)");
      check_gauge_header(path_, *list[i]);
      gauges_.push_back(list[i]);
    }
    // The host's service table goes into every entry that asks for it, before
    // any routine runs.
    if (import_table_->host_services.id == gauge_kit::kImportHostServices)
      import_table_->host_services.table = services;
    if (fields->module_init != nullptr)
      calls_.call(*this, subject_, CallbackKind::ModuleInit, -1, [fields] { fields->module_init(); });
  } catch (const GaugeFault&) {
    // The module's code is not run again: its library stays mapped.
    PrivateCopies::remove(copy_);
    throw;
  } catch (...) {
    // Non-fault errors unload the library and remove the copy.
    release();
    throw;
  }
}

LoadedModule::~LoadedModule() {
  try {
    close();
  } catch (const GaugeFault&) {
    // Closing is the last thing done with the module: nothing to tell it to.
  }
}

void LoadedModule::close() {
  if (closed_) return;
  // Set first, so a deinit fault is not followed by a second close from the destructor.
  closed_ = true;
  if (fault_) {
    PrivateCopies::remove(copy_);
    return;
  }
  try {
    const auto* fields = static_cast<const gauge_kit::LinkagePrefix*>(linkage_record_);
    if (fields->module_deinit != nullptr)
      calls_.call(*this, subject_, CallbackKind::ModuleDeinit, -1, [fields] { fields->module_deinit(); });
    release();
  } catch (const GaugeFault&) {
    PrivateCopies::remove(copy_);
    throw;
  }
}

void LoadedModule::release() {
  if (library_ != nullptr)
    calls_.call(*this, subject_, CallbackKind::LibraryUnload, -1,
                [this] { gauge_platform::system_library_services().release(library_); });
  library_ = nullptr;
  PrivateCopies::remove(copy_);
}

gauge_kit::GaugeHeader* LoadedModule::find_gauge(const std::string& name) const {
  // An exact name match in linkage order wins before any case-insensitive match.
  for (gauge_kit::GaugeHeader* header : gauges_)
    if (name == header->name) return header;
  for (gauge_kit::GaugeHeader* header : gauges_)
    if (same_without_case(name, header->name)) return header;
  return nullptr;
}

gauge_kit::GaugeHeader& LoadedModule::gauge(const std::string& name) const {
  if (gauge_kit::GaugeHeader* header = find_gauge(name)) return *header;
  std::string known;
  // The error message lists every gauge name the module has.
  for (gauge_kit::GaugeHeader* header : gauges_)
    known += (known.empty() ? "" : ", ") + std::string(header->name);
  throw HostError(path_ + ": no gauge named \"" + name + "\" (the module has: " + known + ")");
}

}  // namespace panel_host
