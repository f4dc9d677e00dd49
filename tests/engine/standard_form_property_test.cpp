// Standard quoting read back: random records of awkward values (a fixed
// seed), for every kind of dialect the plug-in accepts, in record and grid
// reports, piece by piece and with joined writes. Every record comes back
// exactly through an RFC 4180 reader with the dialect's separator and quote,
// and through Python's csv module where it takes the dialect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "row_name.h"

namespace sepfmt::testing {
namespace {

using Record = std::vector<std::string>;

constexpr unsigned Seed = 20261231;
constexpr int RecordCount = 1500;

// Reads `bytes` by RFC 4180 with a separator of one or more bytes and a
// quote of one: a field is bare (no quote, CR or LF in it) or enclosed, a
// quote inside it doubled; lines end with CR LF or LF. Nothing on a
// malformed input.
std::optional<std::vector<Record>> readRfc4180(const std::string &bytes,
                                               const std::string &separator, char quote) {
  std::vector<Record> records;
  Record record;
  std::size_t at = 0;
  const auto atSeparator = [&] { return bytes.compare(at, separator.size(), separator) == 0; };
  const auto lineEndLength = [&]() -> std::size_t {
    if (bytes.compare(at, 2, "\r\n") == 0) return 2;
    return at < bytes.size() && bytes[at] == '\n' ? 1 : 0;
  };
  while (at < bytes.size()) {
    std::string field;
    if (bytes[at] == quote) {
      ++at;
      for (;;) {
        if (at >= bytes.size()) return std::nullopt;
        if (bytes[at] != quote) {
          field += bytes[at++];
        } else if (at + 1 < bytes.size() && bytes[at + 1] == quote) {
          field += quote;
          at += 2;
        } else {
          ++at;
          break;
        }
      }
    } else {
      while (at < bytes.size() && !atSeparator() && lineEndLength() == 0) {
        const char byte = bytes[at++];
        if (byte == quote || byte == '\r' || byte == '\n') return std::nullopt;
        field += byte;
      }
    }
    record.push_back(field);
    if (atSeparator()) {
      at += separator.size();
      if (at == bytes.size()) return std::nullopt;  // a separator must be followed by a field
      continue;
    }
    const std::size_t end = lineEndLength();
    if (end == 0) return std::nullopt;
    at += end;
    records.push_back(std::move(record));
    record.clear();
  }
  return records;
}

std::string hexOf(const std::string &bytes) {
  constexpr char Hex[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += Hex[byte >> 4];
    hex += Hex[byte & 15];
  }
  return hex;
}

// The records as Python's csv module reads the file, compared there with
// the expected ones; the module's verdict and any difference it found.
::testing::AssertionResult pythonReadsBack(const std::string &bytes, const std::string &separator,
                                           char quote, const std::vector<Record> &expected) {
  char directory[] = "/tmp/sepfmt-property-XXXXXX";
  if (mkdtemp(directory) == nullptr) return ::testing::AssertionFailure() << "no temp directory";
  const std::string dir = directory;
  std::ofstream(dir + "/out.csv", std::ios::binary) << bytes;
  {
    // One record a line, each value as its bytes in hex: nothing to escape.
    std::ofstream want(dir + "/expected.txt");
    for (const Record &record : expected) {
      for (std::size_t i = 0; i < record.size(); ++i) {
        if (i != 0) want << ' ';
        want << '.';
        want << hexOf(record[i]);
      }
      want << '\n';
    }
  }
  std::ofstream(dir + "/check.py")
      << "import csv, sys\n"
         "sep, quote = (bytes.fromhex(a).decode('latin-1') for a in sys.argv[1:3])\n"
         "d = sys.argv[3]\n"
         "want = [[bytes.fromhex(v[1:]) for v in line.split(' ')] for line in\n"
         "        open(d + '/expected.txt').read().splitlines()]\n"
         "with open(d + '/out.csv', newline='', encoding='latin-1') as f:\n"
         "    got = [[v.encode('latin-1') for v in row] for row in\n"
         "           csv.reader(f, delimiter=sep, quotechar=quote, doublequote=True,\n"
         "                      strict=True)]\n"
         "if got != want:\n"
         "    for i, (g, w) in enumerate(zip(got, want)):\n"
         "        if g != w: sys.exit('record %d: %r, wanted %r' % (i + 1, g, w))\n"
         "    sys.exit('%d records, wanted %d' % (len(got), len(want)))\n";
  const std::string command = "python3 " + dir + "/check.py " + hexOf(separator) + " " +
                              hexOf(std::string(1, quote)) + " " + dir + " 2>&1";
  std::string said;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return ::testing::AssertionFailure() << "python3 could not run";
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  const int status = pclose(pipe);
  std::system(("rm -rf " + dir).c_str());
  if (status != 0) return ::testing::AssertionFailure() << "python's csv module: " << said;
  return ::testing::AssertionSuccess();
}

// Values made of the bytes that frame a value in some dialect, a few others
// and a character of two bytes; now and then one longer than a joined
// value's room on the stack.
class NastyValues {
 public:
  explicit NastyValues(unsigned seed) : random_(seed) {}

  std::string value() {
    static const std::string pieces[] = {",",  ";",    "|",        " ",    "\"", "'",
                                         "\r", "\n",   "\t",       "a",    "=",  "-",
                                         "1",  "\r\n", "\xC3\xA9", "\"\"", "''", ";;"};
    std::size_t length = pick(8);
    if (pick(40) == 0) length = 120 + pick(200);
    std::string text;
    while (text.size() < length) text += pieces[pick(std::size(pieces))];
    return text;
  }
  std::size_t pick(std::size_t bound) { return random_() % bound; }

 private:
  std::mt19937 random_;
};

struct Dialect {
  const char *name;
  const char *separator;
  char quote;
  std::uint16_t extensions = Standard;
  friend void PrintTo(const Dialect &d, std::ostream *os) { *os << d.name; }
};

// Kinds of the fields of a record, in turn: texts, others, numbers and dates
// as the report shows them.
constexpr std::uint16_t Kinds[] = {RPX_KIND_TEXT, RPX_KIND_OTHER, 4,
                                   RPX_KIND_DATE, RPX_KIND_MEMO,  12};

// The kind of field `field` of record `record`: each record starts at another
// kind, so that any kind can stand first and alone on a line.
std::uint16_t kindOf(std::size_t record, std::size_t field) {
  return Kinds[(record + field) % std::size(Kinds)];
}

bool isGuarded(std::uint16_t kind) {
  return !(kind <= RPX_KIND_NUMBER_LAST) && kind != RPX_KIND_DATE;
}

// What a reader gets back for a value: the value, after the formula guard
// when the job puts one in front of it.
std::string readBack(const Dialect &d, std::uint16_t kind, const std::string &value) {
  const bool formula =
      !value.empty() && std::string("=+-@\t\r").find(value[0]) != std::string::npos;
  return (d.extensions & Guard) != 0 && isGuarded(kind) && formula ? "'" + value : value;
}

class StandardFormProperty : public EngineTest, public ::testing::WithParamInterface<Dialect> {
 protected:
  // Record mode: one job per record, their outputs in turn.
  std::string exportRecords(const std::vector<Record> &records, Form form) {
    std::string output;
    for (std::size_t r = 0; r < records.size(); ++r) {
      const Record &record = records[r];
      ReportBuilder report;
      report.section(HeaderSection);
      host::MemoryObject &object = report.detail().object();
      report.section(FooterSection);
      for (std::size_t i = 0; i < record.size(); ++i) {
        object.field(kindOf(r, i), textOnly(record[i].c_str()));
      }
      output += run(report, form);
    }
    return output;
  }

  // Grid mode: an opening text, one row a record, a closing text.
  std::string exportGrid(const std::vector<Record> &records, std::size_t columns, Form form) {
    ReportBuilder report(GridMode);
    report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly(opening_.c_str()));
    host::MemorySection &detail = report.detail();
    std::vector<const host::MemoryField *> fields;
    for (std::size_t i = 0; i < columns; ++i) {
      fields.push_back(&detail.field(kindOf(GridKindStart, i)));
    }
    report.section(FooterSection).field(RPX_KIND_TEXT, textOnly(closing_.c_str()));
    host::MemoryCellList &grid = report.cellList(static_cast<std::uint16_t>(columns));
    for (const Record &record : records) {
      host::MemoryCellRow &row = grid.row();
      for (std::size_t i = 0; i < columns; ++i) row.cell(*fields[i], textOnly(record[i].c_str()));
    }
    return run(report, form);
  }

  std::string run(ReportBuilder &report, Form form) {
    const Dialect &d = GetParam();
    RecordingJobServices host(report);
    if (form == Form::Joined) host.record().capabilities = RPX_JOB_JOINED_WRITES;
    TestFormat format(report.report(), d.separator);
    format.setQuote(std::string(1, d.quote).c_str());
    format.setSameNumberFormats(1);
    format.setSameDateFormats(1);
    format.setExtensionBits(d.extensions);
    EXPECT_EQ(format.checkDialect(), StatusOk);
    EXPECT_EQ(runJob(format, host), StatusOk);
    return host.output();
  }

  void checkReadBack(const std::string &output, const std::vector<Record> &expected) {
    const Dialect &d = GetParam();
    const std::optional<std::vector<Record>> read = readRfc4180(output, d.separator, d.quote);
    ASSERT_TRUE(read.has_value()) << "not RFC 4180";
    ASSERT_EQ(read->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ((*read)[i], expected[i]) << "record " << i + 1;
    }
    if (std::string(d.separator).size() == 1) {
      EXPECT_TRUE(pythonReadsBack(output, d.separator, d.quote, expected));
    }
  }

  // The grid's columns begin with kind 8: a row may begin with a bare value.
  static constexpr std::size_t GridKindStart = 1;
  const std::string opening_ = "Title, \"Q\"";
  const std::string closing_ = "=End\r\n";
};

TEST_P(StandardFormProperty, EveryRecordReadsBackExactly) {
  const Dialect &d = GetParam();
  NastyValues values(Seed);
  std::vector<Record> records;
  std::vector<Record> gridRows;
  constexpr std::size_t GridColumns = 4;
  for (int i = 0; i < RecordCount; ++i) {
    Record record(1 + values.pick(std::size(Kinds)));
    for (std::string &value : record) value = values.value();
    records.push_back(record);
    Record row(GridColumns);
    for (std::string &value : row) value = values.value();
    gridRows.push_back(row);
  }
  const auto asRead = [&d](const std::vector<Record> &written, std::optional<std::size_t> start) {
    std::vector<Record> read;
    for (std::size_t r = 0; r < written.size(); ++r) {
      Record back;
      for (std::size_t i = 0; i < written[r].size(); ++i) {
        back.push_back(readBack(d, kindOf(start.value_or(r), i), written[r][i]));
      }
      read.push_back(back);
    }
    return read;
  };
  std::vector<Record> gridRead = asRead(gridRows, GridKindStart);
  gridRead.insert(gridRead.begin(), Record{readBack(d, RPX_KIND_TEXT, opening_)});
  gridRead.push_back(Record{readBack(d, RPX_KIND_TEXT, closing_)});

  for (const Form form : {Form::Pieces, Form::Joined}) {
    SCOPED_TRACE(form == Form::Pieces ? "piece by piece" : "joined writes");
    const std::string recordOutput = exportRecords(records, form);
    {
      SCOPED_TRACE("record mode");
      checkReadBack(recordOutput, asRead(records, std::nullopt));
    }
    const std::string gridOutput = exportGrid(gridRows, GridColumns, form);
    {
      SCOPED_TRACE("grid mode");
      checkReadBack(gridOutput, gridRead);
    }
    if (form == Form::Joined) {
      EXPECT_EQ(recordOutput, exportRecords(records, Form::Pieces)) << "the forms differ";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, StandardFormProperty,
    ::testing::Values(Dialect{"csv", ",", '"'}, Dialect{"tsv", "\t", '"'},
                      Dialect{"semicolons", ";", '"'}, Dialect{"pipes_and_apostrophes", "|", '\''},
                      Dialect{"apostrophes_with_the_guard", ";", '\'', Standard | Guard},
                      Dialect{"guard_and_lf", ",", '"', Standard | Guard | Lf},
                      Dialect{"two_semicolons", ";;", '"'}, Dialect{"spaced_pipe", " | ", '\''},
                      Dialect{"sixteen_bytes", "<sep>-<sep>-<sp>", '"'}),
    RowName());

}  // namespace
}  // namespace sepfmt::testing
