// Reads report records with their group boundaries: one data record each,
// or in a grid report the data records up to the end of the innermost
// group. It reads one data record ahead, since the levels that end with a
// record are known from the record after it; so a failure to read a
// record, or to compare its group keys with the one before, comes before
// that one is handed out. The one-job export and every range of the
// parallel export read their records through it.
#pragma once

#include <cstdint>
#include <vector>

#include "host/sources/record_source.h"

namespace sepfmt::host {

class GroupedRecordReader {
 public:
  // Reads the first record.
  GroupedRecordReader(const ReportModel &model, RecordSource &source);

  // The next batch into `batch`; false at the end. `groupsEnded` is the
  // number of levels that end with it. Throws the source's failure or the
  // group keys' in place of the batch that would come before it.
  bool next(std::vector<Record> &batch, std::uint16_t &groupsEnded);
  // The batch handed out last ends the data.
  bool atEnd() const { return !haveNext_; }
  // The data record number (from 1) of the first record of the batch
  // handed out last.
  unsigned long long number() const { return number_; }

 private:
  bool readNext();

  const ReportModel &model_;
  RecordSource &source_;
  Record next_;
  bool haveNext_ = false;
  unsigned long long read_ = 0;  // data records read, the one read ahead included
  unsigned long long number_ = 0;
};

}  // namespace sepfmt::host
