/*
 * Loads a shared module, fills the table of entry points from it by name and compares the
 * interface version. All of this happens in the constructor, so a PluginModule that exists has a
 * complete table and a matching version. The pointers in the table hold only while the object
 * lives, as the destructor unloads the module.
 */
#include "host/plugin/plugin_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "host/core/host_error.h"

namespace sepfmt::host {

namespace {

template <typename Function>
void resolve(void *handle, const std::string &path, const char *name, Function &target) {
  dlerror();
  void *symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    // resolve is called from the constructor, and a constructor that throws runs no destructor, so
    // the handle must be closed here.
    dlclose(handle);
    fail(ErrorKind::Plugin, "the plug-in " + path + ": it lacks the entry point " + name);
  }
  target = reinterpret_cast<Function>(symbol);
}

}  // namespace

PluginModule::PluginModule(const std::string &path) : path_(path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    fail(ErrorKind::Plugin, "cannot open the plug-in " + path + ": no such file");
  if (!S_ISREG(info.st_mode)) fail(ErrorKind::Plugin, "the plug-in " + path + ": not a file");

  // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps the
  // module's symbols out of the lookup for libraries loaded later.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char *reason = dlerror();
    fail(ErrorKind::Plugin,
         "cannot load the plug-in " + path + ": " + (reason ? reason : "unknown reason"));
  }

  EntryPoints &e = entryPoints_;
  resolve(handle_, path, "RPXINITIALIZE", e.initialize);
  resolve(handle_, path, "RPXTERMINATE", e.terminate);
  resolve(handle_, path, "RPXGETVERSION", e.getVersion);
  resolve(handle_, path, "RPXGETEXPORTFORMATS", e.getExportFormats);
  resolve(handle_, path, "RPXINITEXPORTFORMAT", e.initExportFormat);
  resolve(handle_, path, "RPXTERMEXPORTFORMAT", e.termExportFormat);
  resolve(handle_, path, "RPXENCODEFORMATOPTIONS", e.encodeFormatOptions);
  resolve(handle_, path, "RPXDECODEFORMATOPTIONS", e.decodeFormatOptions);
  resolve(handle_, path, "RPXFREEFORMATOPTIONS", e.freeFormatOptions);
  resolve(handle_, path, "RPXSTARTJOB", e.startJob);
  resolve(handle_, path, "RPXENDJOB", e.endJob);
  resolve(handle_, path, "RPXPROCESSRECORD", e.processRecord);
  resolve(handle_, path, "RPXGETPAGEN", e.getPageN);
  resolve(handle_, path, "RPXGETERRORTEXT", e.getErrorText);
  resolve(handle_, path, "RPXSETDIALOGPRESENTER", e.setDialogPresenter);

  // Only an equal version passes: a newer one is refused like an older one.
  const std::uint16_t version = e.getVersion();
  if (version != RPX_INTERFACE_VERSION) {
    dlclose(handle_);
    handle_ = nullptr;
    fail(ErrorKind::Plugin, "the plug-in " + path + ": it speaks interface version " +
                                std::to_string(version) + ", this host version " +
                                std::to_string(RPX_INTERFACE_VERSION));
  }
}

PluginModule::~PluginModule() {
  if (handle_ != nullptr) dlclose(handle_);
}

void *PluginModule::symbol(const char *name) const {
  return dlsym(handle_, name);
}

}  // namespace sepfmt::host
