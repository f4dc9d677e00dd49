/* Test hooks of sepfmt-faults.so, the plug-in built with fault injection.
 * The real sepfmt.so exports none of these. */
#ifndef SEPFMT_TESTS_FAULT_HOOKS_H
#define SEPFMT_TESTS_FAULT_HOOKS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SEPFMT_FAULTS_MODULE_NAME "sepfmt-faults.so"

/* The nth heap request from now fails (1 = the next one); with sticky != 0
 * every later one fails too. 0 switches failures off. */
typedef void (*SepfmtTestHeapFailAtFn)(uint32_t nth, uint16_t sticky);
/* Heap blocks handed out and not yet released. */
typedef uint32_t (*SepfmtTestHeapLiveBlocksFn)(void);
/* Heap requests made so far, failed ones included. */
typedef uint32_t (*SepfmtTestHeapRequestsFn)(void);
/* The version GetVersion reports (major, minor); 0, 0 restores 3.10. */
typedef void (*SepfmtTestSetVersionFn)(uint8_t major, uint8_t minor);
/* The code page: 1252 or 932. */
typedef void (*SepfmtTestSetCodePageFn)(uint16_t codePage);

#ifdef __cplusplus
}
#endif

#endif
