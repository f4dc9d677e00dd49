/* Loads the installed plug-in by the path the package gives and checks its
 * interface version; the expected path is the first argument. */
#include <dlfcn.h>
#include <sepfmt/rpx.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
  if (argc > 1 && strcmp(argv[1], SEPFMT_PLUGIN) != 0) {
    fprintf(stderr, "package plug-in %s, installed %s\n", SEPFMT_PLUGIN, argv[1]);
  }
  void *module = dlopen(SEPFMT_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  if (module == NULL) return 1;
  RpxGetVersionFn getVersion = (RpxGetVersionFn)dlsym(module, "RPXGETVERSION");
  const int ok = getVersion != NULL && getVersion() == RPX_INTERFACE_VERSION;
  dlclose(module);
  return ok ? 0 : 1;
}
