// Compressed output: the file or standard output decompresses to exactly
// the plain export, in every format, over many of the writer's buffers;
// a compressed file is written whole or not at all, and a compressed
// output that cannot be written fails as a plain one does.
#include <gtest/gtest.h>

#include <map>

#include "command_runner.h"

namespace sepfmt::test {
namespace {

const std::string Report = R"({"columns": [{"name": "name", "kind": "string"},
      {"name": "quantity", "kind": "int32"}, {"name": "amount", "kind": "currency"},
      {"name": "date", "kind": "date"}],
    "sections": [{"kind": "header"}, {"kind": "detail", "fields": [{"column": "name"},
      {"column": "quantity"}, {"column": "amount"}, {"column": "date"}]}, {"kind": "footer"}],
    "data": {"csv": "data.csv"}})";

// Lines that do not repeat, many more bytes than the writer's buffers hold.
std::string largeData(int rows, int badRow = -1) {
  std::string data = "name,quantity,amount,date\n";
  for (int i = 0; i < rows; ++i) {
    const std::string bad = i == badRow ? "\xFF" : "";
    const std::string name =
        "\"" + bad + "Name \"\"" + std::to_string(i * 7919 % 100003) + "\"\" of, row\"";
    const std::string amount = std::to_string(i * 31 % 100000) + "." + std::to_string(i % 90 + 10);
    const std::string date = "20" + std::to_string(10 + i % 15) + "-0" + std::to_string(1 + i % 9) +
                             "-1" + std::to_string(i % 10);
    data += name + "," + std::to_string(i) + "," + amount + "," + date + "\n";
  }
  return data;
}

// About 3 MB of export; about 500 KB under the memory check, where every
// command runs in valgrind at about a hundred times its cost.
const int Rows = exportIsWrapped() ? 8000 : 50000;

// A folder with the report and its data, shared by the tests of this file.
const std::string &exportDir() {
  static const std::string dir = [] {
    const std::string made = makeTempDir();
    writeFile(made + "/report.json", Report);
    writeFile(made + "/data.csv", largeData(Rows));
    return made;
  }();
  return dir;
}

CommandResult exportWith(const std::string &dir, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--profile", dataPath("plain.ini")});
  arguments.push_back(dir + "/report.json");
  return runExport(arguments);
}

// The plain export in a format, made once for the tests of this process.
const std::string &plainExport(const std::string &format) {
  static std::map<std::string, std::string> exports;
  auto found = exports.find(format);
  if (found == exports.end()) {
    const CommandResult plain = exportWith(exportDir(), {"-f", format});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    found = exports.emplace(format, plain.out).first;
  }
  return found->second;
}

std::string decompressed(const std::string &tool, const std::string &path) {
  const CommandResult result = runCommand("/bin/sh", {"-c", tool + " -dc \"$0\"", path});
  EXPECT_EQ(result.exitCode, 0) << tool << ": " << result.err;
  return result.out;
}

struct CompressedCase {
  const char *name;
  const char *format;
  std::vector<std::string> arguments;  // besides the format; "OUT" is the output's path
  const char *output;                  // the file the export writes, "-" standard output
  const char *decompressor;            // the command that reads it back; "" for plain bytes
};

void PrintTo(const CompressedCase &c, std::ostream *os) {
  *os << c.name;
}

// Every format in each compression, and the ways of asking for one.
const CompressedCase CompressedCases[] = {
    {"csv_gz_suffix", "csv", {"-o", "OUT"}, "out.csv.gz", "gzip"},
    {"tsv_gz_suffix", "tsv", {"-o", "OUT"}, "out.tsv.gz", "gzip"},
    {"chr_gz_suffix", "chr", {"-o", "OUT"}, "out.chr.gz", "gzip"},
    {"csv_zst_suffix", "csv", {"-o", "OUT"}, "out.csv.zst", "zstd"},
    {"tsv_zst_suffix", "tsv", {"-o", "OUT"}, "out.tsv.zst", "zstd"},
    {"chr_zst_suffix", "chr", {"-o", "OUT"}, "out.chr.zst", "zstd"},
    {"gzip_to_standard_output", "csv", {"--compress", "gzip"}, "-", "gzip"},
    {"zstd_to_standard_output", "chr", {"--compress", "zstd"}, "-", "zstd"},
    {"zstd_forced_over_the_suffix", "tsv", {"--compress", "zstd", "-o", "OUT"}, "out.gz", "zstd"},
    {"none_forced_over_the_suffix", "csv", {"--compress", "none", "-o", "OUT"}, "out.csv.gz", ""},
};

class CompressedExport : public testing::TestWithParam<CompressedCase> {};

TEST_P(CompressedExport, DecompressesToThePlainExport) {
  const CompressedCase &compressed = GetParam();
  const std::string &dir = exportDir();
  const std::string &plain = plainExport(compressed.format);
  ASSERT_GT(plain.size(), static_cast<std::size_t>(Rows) * 40);  // at least 40 bytes a line

  const std::string output =
      compressed.output == std::string("-") ? "-" : dir + "/" + compressed.output;
  std::vector<std::string> arguments{"-f", compressed.format};
  for (const std::string &argument : compressed.arguments)
    arguments.push_back(argument == "OUT" ? output : argument);
  const CommandResult result = exportWith(dir, arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::string path = output;
  if (output == "-") {
    path = dir + "/" + compressed.name + ".stdout";
    writeFile(path, result.out);
  }
  if (*compressed.decompressor == '\0') {
    EXPECT_TRUE(readFile(path) == plain) << "the bytes differ from the plain export";
    return;
  }
  EXPECT_LT(readFile(path).size(), plain.size() / 2);
  EXPECT_TRUE(decompressed(compressed.decompressor, path) == plain)
      << "the decompressed bytes differ from the plain export";
}

INSTANTIATE_TEST_SUITE_P(Output, CompressedExport, testing::ValuesIn(CompressedCases),
                         [](const testing::TestParamInfo<CompressedCase> &info) {
                           return std::string(info.param.name);
                         });

// A failure late in the export, after many compressed buffers went to the
// temporary file: the old file stays as it was and nothing is left beside it.
TEST(CompressedExport, AFailedExportLeavesTheOldFile) {
  const std::string dir = makeTempDir();
  writeFile(dir + "/report.json", Report);
  writeFile(dir + "/data.csv", largeData(Rows, Rows - 10));
  for (const std::string name : {"out.csv.gz", "out.csv.zst"}) {
    writeFile(dir + "/" + name, "old");
    const CommandResult result = exportWith(dir, {"-o", dir + "/" + name});
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_EQ(readFile(dir + "/" + name), "old");
  }
  EXPECT_EQ(listDir(dir).size(), 4u) << "the report, its data and the two old files";
}

// A full device: the compressed bytes cannot be written, and the command
// says so with the system's words and the output's exit code.
TEST(CompressedExport, AFullDeviceFailsTheExport) {
  for (const std::string compression : {"gzip", "zstd"}) {
    const CommandResult result =
        exportWith(exportDir(), {"--compress", compression, "-o", "/dev/full"});
    EXPECT_EQ(result.exitCode, 5) << compression << ": " << result.err;
    EXPECT_NE(result.err.find("cannot write to /dev/full: No space left on device"),
              std::string::npos)
        << result.err;
  }
}

// An unknown compression is a bad command line, refused before the report
// is read.
TEST(CompressedExport, AnUnknownCompressionIsRefused) {
  const CommandResult result = exportWith(exportDir(), {"--compress", "bzip2"});
  EXPECT_EQ(result.exitCode, 2) << result.err;
  EXPECT_NE(result.err.find("--compress"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace sepfmt::test
