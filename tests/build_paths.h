#pragma once

// Where the tests find what the build made and the source tree's files. The
// paths live in one file that the build generates (build_paths.cpp in the
// build folder), so every other test file compiles the same in any folder
// and the compiler cache can reuse it from a build in another clone.
namespace buildPaths {
extern const char *const plugin;         // the built sepfmt.so
extern const char *const faultsPlugin;   // its fault-injection twin
extern const char *const germanModule;   // the German language module
extern const char *const moduleDir;      // the folder of the plug-in, its modules and sepfmt-export
extern const char *const exportCommand;  // the built sepfmt-export
extern const char *const startupModuleDir;  // the start-up tests' language modules
extern const char *const testData;          // the source tree's tests/
extern const char *const examples;          // the source tree's examples/
}  // namespace buildPaths
