/*
 * Decides from the command line whether a report is read as written or implied from data, and then
 * builds the model. checkReportRequest comes first, because namedFiles and the ChosenReport
 * constructor dereference the connection of a query without testing it. The constructor settles
 * the source and the column options in data_, and read() then either parses a report or has one
 * implied from data_. Standard input is consumed in read(), so document() and takeModel() have
 * nothing to give before it.
 */
#include "host/export/report_choice.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/core/host_error.h"
#include "host/core/input_file.h"
#include "host/core/limits.h"
#include "host/report/report_parser.h"

namespace sepfmt::host {

namespace {

constexpr const char *StandardInput = "-";

struct DataFormatName {
  const char *name;
  ImpliedSource source;
};

constexpr DataFormatName DataFormats[] = {
    {"csv", ImpliedSource::Csv}, {"tsv", ImpliedSource::Tsv}, {"jsonl", ImpliedSource::JsonLines}};

// The data a file name's suffix says it holds; a .json file whose text
// begins with "[" holds an array of records, any other a report.
std::optional<ImpliedSource> dataOfFile(const std::string &path) {
  // The suffix is compared in lower case, so DATA.CSV counts as csv. A name without a known suffix
  // gives none and is taken as a report file.
  std::string suffix = std::filesystem::path(path).extension().string();
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (suffix == ".csv") return ImpliedSource::Csv;
  if (suffix == ".tsv") return ImpliedSource::Tsv;
  if (suffix == ".jsonl" || suffix == ".ndjson") return ImpliedSource::JsonLines;
  if (suffix != ".json") return std::nullopt;
  InputFile file(path, "report file");
  char block[4096];
  // Reading goes on block by block because blanks may fill more than one block; the first other
  // character decides, and an empty or blank file counts as a report.
  for (std::size_t read = file.read(block, sizeof block); read > 0;
       read = file.read(block, sizeof block)) {
    for (std::size_t i = 0; i < read; ++i) {
      if (std::strchr(" \t\r\n", block[i]) != nullptr) continue;
      if (block[i] == '[') return ImpliedSource::JsonArray;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

ImpliedSource namedDataFormat(const std::string &name) {
  for (const DataFormatName &format : DataFormats) {
    if (name == format.name) return format.source;
  }
  fail(ErrorKind::Usage, "--data-format " + name + ": csv, tsv or jsonl");
}

std::vector<std::pair<std::string, ValueKind>> columnKinds(const std::vector<std::string> &given) {
  std::vector<std::pair<std::string, ValueKind>> kinds;
  for (const std::string &entry : given) {
    // The last equals sign splits the entry, so a column name may contain one itself: "a=b=number"
    // gives the column "a=b" and the kind "number". An empty name is refused, while an empty kind
    // is left to kindFromName.
    const std::size_t equals = entry.rfind('=');
    if (equals == std::string::npos || equals == 0)
      fail(ErrorKind::Usage, "--column-kind " + entry + ": give NAME=KIND, such as price=number");
    const std::optional<ValueKind> kind = kindFromName(entry.substr(equals + 1));
    if (!kind)
      fail(ErrorKind::Usage, "--column-kind " + entry + ": unknown kind \"" +
                                 entry.substr(equals + 1) + "\" (kinds: " + kindNameList() + ")");
    kinds.emplace_back(entry.substr(0, equals), *kind);
  }
  return kinds;
}

// Standard input's text, whole (a report).
std::string standardInputText() {
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t read = ::read(STDIN_FILENO, block, sizeof block);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0)
      fail(ErrorKind::Report, std::string("standard input: cannot read: ") + std::strerror(errno));
    if (read == 0) return text;
    // The size is checked before appending, so the text held in memory stays within
    // MaxReportFileBytes.
    if (text.size() + static_cast<std::size_t>(read) > MaxReportFileBytes)
      fail(ErrorKind::Report, "standard input: a report of more than " +
                                  std::to_string(MaxReportFileBytes) + " bytes");
    text.append(block, static_cast<std::size_t>(read));
  }
}

// Writes the whole block even when the system takes it in pieces, and returns false on failure
// with errno left for the caller to report.
bool writeAll(int fd, const char *data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::vector<std::string> dataFormatNames() {
  std::vector<std::string> names;
  for (const DataFormatName &format : DataFormats) names.emplace_back(format.name);
  return names;
}

void checkReportRequest(const ReportRequest &request) {
  if (request.query) {
    if (!request.reportPath.empty())
      fail(ErrorKind::Usage, "--query and the report " + request.reportPath +
                                 ": the query's rows are the data; name no report or data file");
    if (!request.dataConnection)
      fail(ErrorKind::Usage, "--query: it needs --data-connection, the database to run it on");
  }
  // This also refuses --data-format beside --query, since a query that gets this far has an empty
  // report path.
  if (request.dataFormat && request.reportPath != StandardInput)
    fail(ErrorKind::Usage,
         "--data-format: it says what the data on standard input is; give - as the data");
}

SpooledInput::SpooledInput() {
  const char *folder = std::getenv("TMPDIR");
  std::string name =
      std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/sepfmt-input-XXXXXX";
  // mkstemp creates the file and replaces the X's in the name in place, so afterwards the name is
  // that of the real file.
  const int fd = mkstemp(name.data());
  if (fd < 0)
    fail(ErrorKind::Report, "standard input: cannot keep it in a temporary file in " + name + ": " +
                                std::strerror(errno));
  path_ = name;
  char block[1 << 16];
  for (;;) {
    const ssize_t read = ::read(STDIN_FILENO, block, sizeof block);
    if (read < 0 && errno == EINTR) continue;
    // Going past this line means the end of input, a failed read or a failed write; the lines
    // below tell them apart by the value of read.
    if (read > 0 && writeAll(fd, block, static_cast<std::size_t>(read))) continue;
    // Saved at once, because close and unlink may change errno before the message is made. The
    // file is removed by hand on failure, as a constructor that throws gets no destructor call.
    const int error = errno;
    ::close(fd);
    if (read == 0) return;
    ::unlink(path_.c_str());
    fail(ErrorKind::Report, std::string("standard input: cannot keep it in a temporary file: ") +
                                std::strerror(error));
  }
}

SpooledInput::~SpooledInput() {
  ::unlink(path_.c_str());
}

// Lists the inputs before the export starts, so that they can be compared with its outputs. A
// query counts as a file when queryData reports an sqlite entry; for other connections there is no
// file to list.
std::vector<RunFile> ChosenReport::namedFiles(const ReportRequest &request) {
  if (request.query) {
    const nlohmann::ordered_json data = queryData(*request.dataConnection, *request.query);
    if (data.contains("sqlite"))
      return {{"--data-connection " + *request.dataConnection, data["sqlite"], false}};
    return {};
  }
  if (request.reportPath == StandardInput) return {{"standard input", "/dev/stdin", false}};
  const bool data = dataOfFile(request.reportPath).has_value();
  return {
      {(data ? "the data file " : "the report ") + request.reportPath, request.reportPath, false}};
}

ChosenReport::ChosenReport(const ReportRequest &request) : request_(request) {
  data_.textColumns = request.textColumns;
  data_.columnKinds = columnKinds(request.columnKinds);
  if (request.query) {
    data_.source = ImpliedSource::Query;
    data_.connection = *request.dataConnection;
    data_.query = *request.query;
    implied_ = true;
  } else if (request.reportPath == StandardInput) {
    // Without a named format, standard input is taken to be a report, and implied_ stays false.
    if (request.dataFormat) {
      data_.source = namedDataFormat(*request.dataFormat);
      implied_ = true;
    }
  } else if (const std::optional<ImpliedSource> source = dataOfFile(request.reportPath)) {
    data_.source = *source;
    // Made absolute so that the path still holds wherever it is later resolved from, whatever
    // folder that is.
    data_.path = std::filesystem::absolute(request.reportPath).string();
    implied_ = true;
  }
  // Tested here and not in checkReportRequest, because whether a report is implied can depend on
  // the content of a .json file.
  if (!implied_ && (!request.textColumns.empty() || !request.columnKinds.empty()))
    fail(ErrorKind::Usage,
         "--text-columns, --column-kind: they belong to a report implied "
         "from the data; a report file gives its columns' kinds itself");
}

void ChosenReport::read() {
  if (!implied_) {
    // A report on standard input names its data files relative to the
    // current folder.
    model_ = request_.reportPath == StandardInput
                 ? parseReportText(standardInputText(), "standard input")
                 : readReportFile(request_.reportPath);
    return;
  }
  // Piped data can be read once, so it is spooled to a file whose path takes the place of the data
  // file's. The file is deleted with this object, which must therefore outlive whatever reads that
  // path.
  if (data_.source != ImpliedSource::Query && request_.reportPath == StandardInput) {
    spooled_ = std::make_unique<SpooledInput>();
    data_.path = spooled_->path();
  }
  document_ = impliedReport(data_);
  // The document keeps its keys in order for document(), while the parser is handed a plain json
  // value; writing it out and parsing it again converts one into the other.
  model_ = parseReport(nlohmann::json::parse(document_.dump()),
                       request_.query ? std::string("the query") : request_.reportPath);
}

}  // namespace sepfmt::host
