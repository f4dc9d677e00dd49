#include "engine/job_output.h"

#include <algorithm>
#include <cstring>

#include "platform/heap.h"

namespace sepfmt::engine {
namespace {

// The capabilities word is the host's only when its record reaches that far.
bool recordHoldsCapabilities(const JobServices &job) {
  return job.size >= offsetof(JobServices, capabilities) + sizeof job.capabilities;
}

}  // namespace

JobOutput::~JobOutput() {
  platform::heapFree(buffer_);
}

void JobOutput::bind(const JobServices *job) {
  write_ = job != nullptr ? job->writeOutput : nullptr;
  context_ = job != nullptr ? job->hostContext : nullptr;
  used_ = 0;
  joined_ = false;
}

std::uint16_t JobOutput::joinIfAsked(const JobServices *job) {
  // Without a write callback the pieces report its absence one by one.
  if (job == nullptr || job->writeOutput == nullptr || !recordHoldsCapabilities(*job)) {
    return StatusOk;
  }
  if ((job->capabilities & RPX_JOB_JOINED_WRITES) == 0) return StatusOk;
  if (buffer_ == nullptr) {
    buffer_ = static_cast<char *>(platform::heapAlloc(LineBufferSize + LineBufferSlack));
    if (buffer_ == nullptr) return StatusNoMemory;
    // The writers test whole words of the free room past what they copy,
    // counting only the bytes they copied: every byte is set from the start.
    std::memset(buffer_, 0, LineBufferSize + LineBufferSlack);
  }
  joined_ = true;
  return StatusOk;
}

std::uint16_t JobOutput::flush() {
  const std::size_t length = used_;
  used_ = 0;
  return Pieces(*this).put(buffer_, length);
}

std::uint16_t JobOutput::appendLong(const char *data, std::size_t length) {
  if (length > MaxWriteLength) return StatusShortWrite;
  while (length != 0) {
    if (room() == 0) {
      const std::uint16_t status = flush();
      if (status != StatusOk) return status;
    }
    const std::size_t part = std::min(length, room());
    std::memcpy(end(), data, part);
    used_ += part;
    data += part;
    length -= part;
  }
  return StatusOk;
}

}  // namespace sepfmt::engine
