/* A library that leaves a file behind when something loads it: the path in
   SEPFMT_MARKER_FILE. The ODBC tests offer it as a driver and check that
   sepfmt-export never loads it. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void markLoaded(void) {
  const char *path = getenv("SEPFMT_MARKER_FILE");
  FILE *file = path != NULL ? fopen(path, "w") : NULL;
  if (file != NULL) fclose(file);
}
