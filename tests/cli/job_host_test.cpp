// The job host's callbacks called as a plug-in calls them: fields and
// sections found whatever order they come in, pointers the host never made
// refused.
#include "host/driver/job_host.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/core/host_status.h"
#include "host/report/report_parser.h"

namespace sepfmt::host {
namespace {

class StringSink : public OutputSink {
 public:
  std::string bytes;
  void flush() override {}

 protected:
  std::size_t take(const char *data, std::size_t size) override {
    bytes.append(data, size);
    taken_ += size;
    return size;
  }
};

class JobHostCallbacks : public testing::Test {
 protected:
  JobHostCallbacks()
      : model_(parseReport(
            {{"columns", {{{"name", "name"}}, {{"name", "amount"}, {"kind", "number"}}}},
             {"sections",
              {{{"kind", "header"}},
               {{"kind", "detail"},
                {"boundaryOnly", true},
                {"fields", {{{"column", "name"}}, {{"column", "amount"}}}}},
               {{"kind", "footer"}}}},
             {"data", nlohmann::json::array()}},
            "report.json")),
        report_(model_),
        host_(report_, sink_),
        job_(*host_.services()) {
    records_.push_back({std::string("a"), *Decimal::parse("1234.5")});
    host_.beginRecord(records_, 0);
  }

  const FieldItem *field(std::size_t index) const { return report_.fields()[index].item; }
  const SectionInfo *section(std::size_t index) const { return report_.sectionRecord(index); }
  void announce(const SectionInfo *section, std::uint16_t atBoundary) {
    job_.beginSection(job_.hostContext, section, atBoundary);
  }

  // The joined answer of getReportText, or the status it refused with.
  std::string text(const FieldItem *item) {
    const FormattedText *answer = nullptr;
    std::uint16_t extra = 0;
    const std::uint16_t status = job_.getReportText(job_.hostContext, item, &answer, &extra);
    if (status != StatusOk) return "status " + std::to_string(status);
    std::string joined;
    for (const char *part :
         {answer->part1, answer->part2, answer->text, answer->part4, answer->part5}) {
      if (part != nullptr) joined += part;
    }
    return joined;
  }

  ReportModel model_;
  HostReport report_;
  StringSink sink_;
  JobHost host_;
  const JobServices &job_;
  std::vector<Record> records_;
};

TEST_F(JobHostCallbacks, FindsFieldsInAnyOrderAndRefusesForeignOnes) {
  announce(section(1), 1);
  const std::string unknown = "status " + std::to_string(HostStatusUnknownField);
  // The usual order twice, then another order, then one field twice.
  for (const std::vector<std::size_t> &order :
       std::vector<std::vector<std::size_t>>{{0, 1}, {0, 1}, {1, 0}, {1, 1}, {0}}) {
    for (const std::size_t index : order)
      EXPECT_EQ(text(field(index)), index == 0 ? "a" : "1,234.50") << index;
  }
  const FieldItem copy = *field(0);  // the same bytes at another address
  EXPECT_EQ(text(&copy), unknown);
  EXPECT_EQ(text(nullptr), unknown);
  EXPECT_EQ(text(field(1)), "1,234.50");  // found again after the refusals

  // A value reference is good for its own field only while the record lasts.
  std::uintptr_t value = 0;
  std::uint16_t extra = 0;
  ASSERT_EQ(job_.getFieldValue(job_.hostContext, field(1), &value, &extra), StatusOk);
  const FormattedText *answer = nullptr;
  EXPECT_EQ(job_.formatValue(job_.hostContext, &copy, field(1)->formatSpec, 0, value, &answer),
            HostStatusUnknownField);
  EXPECT_EQ(
      job_.formatValue(job_.hostContext, field(1), field(1)->formatSpec, 0, value + 1, &answer),
      HostStatusUnknownField);
  ASSERT_EQ(job_.formatValue(job_.hostContext, field(1), field(1)->formatSpec, 0, value, &answer),
            StatusOk);
  EXPECT_STREQ(answer->text, "1,234.50");
}

TEST_F(JobHostCallbacks, SectionsAnnouncedInAnyOrderKeepTheirBoundaries) {
  // The detail section shows values only when announced at a boundary.
  const SectionInfo copy = *section(1);
  const struct {
    std::vector<std::pair<const SectionInfo *, std::uint16_t>> announced;
    const char *name;
  } cases[] = {
      {{{section(0), 0}, {section(1), 1}, {section(2), 0}}, "a"},
      {{{section(0), 0}, {section(1), 0}, {section(2), 0}}, ""},
      {{{section(1), 1}, {section(2), 0}, {section(0), 0}}, "a"},
      {{{section(2), 1}, {section(0), 1}}, "a"},  // the detail's last word stands
      {{{section(1), 0}, {&copy, 1}}, ""},        // a foreign record changes nothing
      {{{section(1), 1}, {nullptr, 0}}, "a"},
  };
  for (const auto &c : cases) {
    for (const auto &[announcedSection, atBoundary] : c.announced)
      announce(announcedSection, atBoundary);
    EXPECT_EQ(text(field(0)), c.name);
  }
}

}  // namespace
}  // namespace sepfmt::host
