/* Linked into the test resource modules: each load of a module appends its
 * name to the file named by SEPFMT_PROBE_LOG, so a test sees which candidate
 * files the plug-in loaded, and in which order. */
#include <stdio.h>
#include <stdlib.h>

#ifndef PROBE_NAME
#error "PROBE_NAME names the module in the probe log"
#endif

__attribute__((constructor)) static void logProbe(void) {
  const char *logPath = getenv("SEPFMT_PROBE_LOG");
  if (logPath == NULL) return;
  FILE *log = fopen(logPath, "a");
  if (log == NULL) return;
  fprintf(log, "%s\n", PROBE_NAME);
  fclose(log);
}
