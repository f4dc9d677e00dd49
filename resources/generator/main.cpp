// sepfmt-resgen: turns a module's resource text file into a C source.
//
//   sepfmt-resgen INPUT OUTPUT --symbol NAME [--export] [--version VALUE]
//
// --version adds GetResDllVersion, answering VALUE: a 32-bit number, or
// "accepted" for the version that the plug-in accepts.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "c_source.h"
#include "resource_file.h"

namespace {

// Exit status 2 marks a bad command line; trouble with the files ends in 1.
int usage() {
  std::cerr << "usage: sepfmt-resgen INPUT OUTPUT --symbol NAME [--export] [--version VALUE]\n";
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  using namespace sepfmt::resgen;
  if (argc < 3) return usage();
  const std::string inputPath = argv[1];
  const std::string outputPath = argv[2];
  CSourceOptions options;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  options.inputName = inputPath.substr(inputPath.find_last_of('/') + 1);
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    // The bound sends a trailing --symbol without a value to the last branch, which prints the
    // usage.
    if (argument == "--symbol" && i + 1 < argc) {
      options.tableSymbol = argv[++i];
    } else if (argument == "--export") {
      options.exported = true;
    } else if (argument == "--version" && i + 1 < argc) {
      const std::string value = argv[++i];
      if (value == "accepted") {
        options.versionAnswer = VersionAnswer::Accepted;
        continue;
      }
      char *end = nullptr;
      // Base 0 takes decimal, 0x hexadecimal and leading-zero octal: 0x10002 gives 65538, 010
      // gives 8.
      const unsigned long number = std::strtoul(value.c_str(), &end, 0);
      if (*end != '\0' || number > 0xFFFFFFFFul) {
        std::cerr << "sepfmt-resgen: not a 32-bit version value: " << value << "\n";
        return 2;
      }
      options.versionAnswer = VersionAnswer::Given;
      options.givenVersion = static_cast<std::uint32_t>(number);
    } else {
      return usage();
    }
  }
  if (options.tableSymbol.empty()) return usage();

  std::ifstream input(inputPath, std::ios::binary);
  if (!input) {
    std::cerr << "sepfmt-resgen: cannot read " << inputPath << "\n";
    return 1;
  }
  try {
    // Parsed before the output is opened, because opening truncates: a faulty input leaves an
    // earlier output as it was.
    const ResourceFile file = parseResourceFile(input, inputPath);
    std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
    writeCSource(output, file, options);
    // A failed open shows up here too, since the stream keeps its fail bit; the flush brings out
    // write errors still waiting in the buffer.
    if (!output.flush()) {
      std::cerr << "sepfmt-resgen: cannot write " << outputPath << "\n";
      return 1;
    }
  } catch (const ResourceFileError &error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
