// A host that calls back into the plug-in from inside a call: from each job
// callback, in record and in grid mode, and from the dialog presenter. Every
// such call is refused and changes nothing: the running export writes what
// it writes without them, the other instances, records and counts are as
// they were, and the module still starts and stops as before.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/report_building/report_builder.h"
#include "plugin_fixture.h"
#include "tests/recording_host/recording_job_services.h"

namespace sepfmt::test {
namespace {

using host::Callback;
using host::RecordingJobServices;
using host::ReportBuilder;
using host::textOnly;

using LibMainFn = uint16_t (*)(void *, uint16_t, uint16_t, const char *);

// A job host that, at every call of one callback, first runs the
// re-entering calls and then answers as the recorder does.
class ReenteringHost {
 public:
  ReenteringHost(const ReportBuilder &report, Callback where, std::function<void()> reenter)
      : recorder_(report), where_(where), reenter_(std::move(reenter)) {
    services_ = *recorder_.services();
    services_.hostContext = this;
    services_.beginSection = onBeginSection;
    services_.endSection = onEndSection;
    services_.getReportText = onGetReportText;
    services_.getFieldValue = onGetFieldValue;
    services_.formatValue = onFormatValue;
    services_.getCellList = onGetCellList;
    services_.writeOutput = onWriteOutput;
  }

  const JobServices *services() const { return &services_; }
  const std::string &output() const { return recorder_.output(); }

 private:
  static ReenteringHost &at(void *context, Callback callback) {
    auto &host = *static_cast<ReenteringHost *>(context);
    if (host.where_ == callback) host.reenter_();
    return host;
  }
  const JobServices &inner() const { return *recorder_.services(); }

  static uint16_t onBeginSection(void *c, const SectionInfo *section, uint16_t atBoundary) {
    const JobServices &in = at(c, Callback::BeginSection).inner();
    return in.beginSection(in.hostContext, section, atBoundary);
  }
  static uint16_t onEndSection(void *c) {
    const JobServices &in = at(c, Callback::EndSection).inner();
    return in.endSection(in.hostContext);
  }
  static uint16_t onGetReportText(void *c, const FieldItem *field, const FormattedText **textOut,
                                  uint16_t *extraOut) {
    const JobServices &in = at(c, Callback::GetReportText).inner();
    return in.getReportText(in.hostContext, field, textOut, extraOut);
  }
  static uint16_t onGetFieldValue(void *c, const FieldItem *field, uintptr_t *valueOut,
                                  uint16_t *extraOut) {
    const JobServices &in = at(c, Callback::GetFieldValue).inner();
    return in.getFieldValue(in.hostContext, field, valueOut, extraOut);
  }
  static uint16_t onFormatValue(void *c, const FieldItem *field, const void *spec,
                                uint16_t reserved, uintptr_t value, const FormattedText **textOut) {
    const JobServices &in = at(c, Callback::FormatValue).inner();
    return in.formatValue(in.hostContext, field, spec, reserved, value, textOut);
  }
  static uint16_t onGetCellList(void *c, const CellList **listOut) {
    const JobServices &in = at(c, Callback::GetCellList).inner();
    return in.getCellList(in.hostContext, listOut);
  }
  static uint16_t onWriteOutput(void *c, uint32_t length, uint16_t *writtenOut, const void *data) {
    const JobServices &in = at(c, Callback::WriteOutput).inner();
    return in.writeOutput(in.hostContext, length, writtenOut, data);
  }

  RecordingJobServices recorder_;
  Callback where_;
  std::function<void()> reenter_;
  JobServices services_{};
};

// Where the host calls back in: a callback of a job in one mode, or the
// presenter while a new instance asks for its options.
struct Place {
  const char *name;
  bool presenter;
  Callback callback;
  bool grid;
};

std::string placeName(const ::testing::TestParamInfo<Place> &info) {
  return info.param.name;
}

void PrintTo(const Place &place, std::ostream *out) {
  *out << place.name;
}

// Record mode with both options off, so numbers and dates go through
// getFieldValue and formatValue; grid mode with a grid of two rows.
void buildReport(ReportBuilder &report, bool grid) {
  report.section(HeaderSection).field(RPX_KIND_TEXT, textOnly("Title"));
  host::MemorySection &detail = report.detail();
  const host::MemoryField &name = detail.field(RPX_KIND_TEXT, textOnly("a,b"));
  detail.field(RPX_KIND_DECIMAL, textOnly("1,234.50"));
  const host::MemoryField &day = detail.field(RPX_KIND_DATE, textOnly("2024-01-31"));
  report.section(FooterSection).field(RPX_KIND_OTHER, textOnly("end"));
  if (!grid) return;
  report.mode(GridMode);
  host::MemoryCellList &cells = report.cellList(2);
  cells.row().cell(name, textOnly("x")).cell(day, textOnly("2024-02-01"));
  cells.row().cell(name, textOnly("y")).emptyCell();
}

class ReentryTest : public FaultPluginTest, public ::testing::WithParamInterface<Place> {
 protected:
  // One job of one record on `instance`; the bytes written.
  std::string runJob(RpxInstance *instance, const ReportBuilder &report, Callback where,
                     const std::function<void()> &reenter) {
    ReenteringHost host(report, where, reenter);
    EXPECT_EQ(plugin().startJob(instance, host.services()), StatusOk);
    EXPECT_EQ(plugin().processRecord(instance, 0, 0), StatusOk);
    EXPECT_EQ(plugin().endJob(instance), StatusOk);
    return host.output();
  }

  // Every entry point, called from inside: each answer is kept by name.
  void reenterEverywhere() {
    const Bytes block = commaTabBlock(0, 0);
    auto keep = [&](const char *name, uint16_t answer) { answers_[name].push_back(answer); };
    RpxInstance *made = nullptr;
    const FileTypeList *fileTypes = nullptr;
    keep("RPXINITIALIZE", plugin().initialize(0));
    keep("RPXTERMINATE", plugin().terminate());
    keep("RPXINITEXPORTFORMAT",
         plugin().initExportFormat(0, &report_, RPX_FORMAT_CSV, block.data(), &made, &fileTypes));
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(fileTypes, nullptr);
    const void *encoded = nullptr;
    uint16_t size = 0;
    void *decoded = nullptr;
    for (RpxInstance *target : {running_, other_}) {
      const bool isOther = target == other_;
      keep(isOther ? "RPXENCODEFORMATOPTIONS other" : "RPXENCODEFORMATOPTIONS running",
           plugin().encodeFormatOptions(target, &encoded, &size));
      keep(isOther ? "RPXDECODEFORMATOPTIONS other" : "RPXDECODEFORMATOPTIONS running",
           plugin().decodeFormatOptions(target, &decoded));
      keep(isOther ? "RPXSTARTJOB other" : "RPXSTARTJOB running",
           plugin().startJob(target, otherHost_->services()));
      keep(isOther ? "RPXPROCESSRECORD other" : "RPXPROCESSRECORD running",
           plugin().processRecord(target, 0, 0));
      keep(isOther ? "RPXENDJOB other" : "RPXENDJOB running", plugin().endJob(target));
      keep(isOther ? "RPXTERMEXPORTFORMAT other" : "RPXTERMEXPORTFORMAT running",
           plugin().termExportFormat(target, 0));
    }
    EXPECT_EQ(encoded, nullptr);
    EXPECT_EQ(decoded, nullptr);
    keep("RPXFREEFORMATOPTIONS", plugin().freeFormatOptions(RPX_FORMAT_TSV, record_));
    keep("RPXSETDIALOGPRESENTER", plugin().setDialogPresenter(nullptr, nullptr));
    // The dialog procedures answer 1 for RPX_WM_INITDIALOG when they act on it.
    for (const char *name : {"CHARSEPOPTIONSDLGPROC", "FMTOPTIONSDLGPROC"}) {
      auto procedure = reinterpret_cast<RpxDialogProcFn>(plugin().symbol(name));
      keep(name, procedure(1, RPX_WM_INITDIALOG, 0, 0x1234));
    }
    auto libMain = reinterpret_cast<LibMainFn>(plugin().symbol("LIBMAIN"));
    int elsewhere = 0;
    keep("LIBMAIN", libMain(&elsewhere, 0, 0, nullptr));
  }

  void SetUp() override {
    FaultPluginTest::SetUp();
    if (HasFatalFailure()) return;
    buildReport(runningReport_, GetParam().grid);
    buildReport(otherReport_, false);
    const Bytes flags = commaTabBlock(0, 0);
    running_ = create(RPX_FORMAT_CSV, flags.data(), runningReport_.report());
    other_ = create(RPX_FORMAT_TSV, flags.data(), otherReport_.report());
    ASSERT_EQ(plugin().decodeFormatOptions(other_, &record_), StatusOk);
    // The other instance is in a job of its own, between two records.
    otherHost_ = std::make_unique<RecordingJobServices>(otherReport_);
    ASSERT_EQ(plugin().startJob(other_, otherHost_->services()), StatusOk);
  }

  ReportBuilder runningReport_;
  ReportBuilder otherReport_;
  RpxInstance *running_ = nullptr;
  RpxInstance *other_ = nullptr;
  void *record_ = nullptr;
  std::unique_ptr<RecordingJobServices> otherHost_;
  std::map<std::string, std::vector<uint16_t>> answers_;
};

TEST_P(ReentryTest, IsRefusedAndChangesNothing) {
  const Place &place = GetParam();
  const std::string clean = runJob(running_, runningReport_, place.callback, [] {});
  const std::uint32_t before = plugin().liveBlocks();

  if (place.presenter) {
    ScriptedPresenter script(
        {{"CharSepOptions", {{1000, ";"}}, {}, RPX_IDOK}, {"FmtOptDlg", {}, {{101, 1}}, RPX_IDOK}});
    struct Reentering {
      ScriptedPresenter *script;
      std::function<void()> reenter;
      static int16_t present(void *context, RpxDialogView *view) {
        auto *self = static_cast<Reentering *>(context);
        self->reenter();
        return ScriptedPresenter::present(self->script, view);
      }
    } presenter{&script, [this] { reenterEverywhere(); }};
    ASSERT_EQ(plugin().setDialogPresenter(Reentering::present, &presenter), StatusOk);
    RpxInstance *asked = create(RPX_FORMAT_CHR);
    ASSERT_EQ(plugin().setDialogPresenter(nullptr, nullptr), StatusOk);
    // Both dialogs were shown, and the instance took what the user entered.
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(encode(asked), charSepBlock(";", '"', 1, 0));
    plugin().termExportFormat(asked, 0);
    EXPECT_EQ(runJob(running_, runningReport_, place.callback, [] {}), clean);
  } else {
    EXPECT_EQ(runJob(running_, runningReport_, place.callback, [this] { reenterEverywhere(); }),
              clean);
  }

  ASSERT_FALSE(answers_.empty()) << "the host was never called there";
  for (const auto &[name, answers] : answers_) {
    const bool procedure = name == "LIBMAIN" || name.ends_with("DLGPROC");
    for (const uint16_t answer : answers) {
      EXPECT_EQ(answer, procedure ? 0 : StatusNullPointer) << name;
    }
  }
  EXPECT_EQ(plugin().liveBlocks(), before) << "nothing made or released";

  // The other instance's job goes on as if nothing had happened.
  ASSERT_EQ(plugin().processRecord(other_, 0, 0), StatusOk);
  ASSERT_EQ(plugin().endJob(other_), StatusOk);
  EXPECT_EQ(otherHost_->output(), "\"Title\"\t\"a,b\"\t1234.50\t2024-01-31\tend\r\n");
  // The record is still the host's to give back.
  plugin().freeFormatOptions(RPX_FORMAT_TSV, record_);
  EXPECT_EQ(plugin().liveBlocks(), before - 1);
  // The count is still one: one terminate releases the texts, and the
  // module starts again from its own file.
  ASSERT_NE(plugin().getExportFormats()->entries[0]->displayName, nullptr);
  ASSERT_EQ(plugin().terminate(), StatusOk);
  EXPECT_EQ(plugin().getExportFormats()->entries[0]->displayName, nullptr);
  EXPECT_EQ(plugin().initialize(0), StatusOk);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReentryTest,
    ::testing::Values(Place{"record_beginSection", false, Callback::BeginSection, false},
                      Place{"record_endSection", false, Callback::EndSection, false},
                      Place{"record_getReportText", false, Callback::GetReportText, false},
                      Place{"record_getFieldValue", false, Callback::GetFieldValue, false},
                      Place{"record_formatValue", false, Callback::FormatValue, false},
                      Place{"record_writeOutput", false, Callback::WriteOutput, false},
                      Place{"grid_beginSection", false, Callback::BeginSection, true},
                      Place{"grid_endSection", false, Callback::EndSection, true},
                      Place{"grid_getReportText", false, Callback::GetReportText, true},
                      Place{"grid_formatValue", false, Callback::FormatValue, true},
                      Place{"grid_getCellList", false, Callback::GetCellList, true},
                      Place{"grid_writeOutput", false, Callback::WriteOutput, true},
                      Place{"presenter", true, Callback::BeginSection, false}),
    placeName);

}  // namespace
}  // namespace sepfmt::test
