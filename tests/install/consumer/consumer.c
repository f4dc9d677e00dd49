/* A host built against the installed package: it sees the header and the
 * plug-in's path (the installed command already shows that the plug-in
 * loads; a sanitizer build's plug-in would not load into this plain one).
 * The expected path is the first argument. */
#include <sepfmt/rpx.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 2 || strcmp(argv[1], SEPFMT_PLUGIN) != 0) {
    fprintf(stderr, "the package names the plug-in %s\n", SEPFMT_PLUGIN);
    return 1;
  }
  return access(SEPFMT_PLUGIN, R_OK) == 0 && RPX_INTERFACE_VERSION == 0x0100 ? 0 : 1;
}
