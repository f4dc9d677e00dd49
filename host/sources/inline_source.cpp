#include "host/sources/inline_source.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "host/sources/data_file_source.h"
#include "host/values/json_array_reader.h"
#include "host/values/json_reader.h"

namespace sepfmt::host {

namespace {

// The records of the report's own "data" array, each parsed from its text
// when it is read, as a JSON Lines file's are.
class InlineSource : public RecordSource {
 public:
  explicit InlineSource(const ReportModel &report)
      : report_(report), records_(report.data.inlineText, report.data.inlineAt) {}

  bool next(Record &record) override {
    std::string_view text;
    if (!records_.next(text)) return false;
    const std::string where = report_.path + ": data[" + std::to_string(index_++) + "]";
    if (text.size() > MaxRecordBytes) failRecordTooLong(where);
    const nlohmann::json object = parseJsonText(text, where);
    recordFromJson(report_, object, record, ValuePlace{where, {}, 0});
    return true;
  }

  double progress() const override { return records_.progress(); }

 private:
  const ReportModel &report_;
  JsonArrayReader records_;
  std::size_t index_ = 0;
};

}  // namespace

std::unique_ptr<RecordSource> openInlineSource(const ReportModel &report) {
  return std::make_unique<InlineSource>(report);
}

}  // namespace sepfmt::host
