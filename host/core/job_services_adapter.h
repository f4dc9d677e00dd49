// Fills a JobServices record from a host class: hostContext is the host
// object, and each of the seven callbacks calls the member of the same name,
// which takes the callback's parameters without the context:
//
//   std::uint16_t beginSection(const SectionInfo *section, std::uint16_t atBoundary);
//   std::uint16_t endSection();
//   std::uint16_t getReportText(const FieldItem *field, const FormattedText **textOut,
//                               std::uint16_t *extraOut);
//   std::uint16_t getFieldValue(const FieldItem *field, std::uintptr_t *valueOut,
//                               std::uint16_t *extraOut);
//   std::uint16_t formatValue(const FieldItem *field, const void *spec, std::uint16_t reserved,
//                             std::uintptr_t value, const FormattedText **textOut);
//   std::uint16_t getCellList(const CellList **listOut);
//   std::uint16_t writeOutput(std::uint32_t length, std::uint16_t *writtenOut, const void *data);
//
// No exception leaves a callback. A member declared noexcept is called as it
// is; any other is called inside a handler that answers the host's
//   std::uint16_t callbackFailed() noexcept;
// which runs inside the catch block, so it may rethrow to tell exceptions
// apart. Each callback is a template over its member, so the member's body
// is compiled into the function the plug-in calls. The members may stay
// private when the class names the adapter its friend:
//
//   class MyHost {
//    public:
//     MyHost() { JobServicesAdapter::fill(services_, *this, RPX_JOB_JOINED_WRITES); }
//    private:
//     friend struct sepfmt::host::JobServicesAdapter;
//     std::uint16_t writeOutput(std::uint32_t, std::uint16_t *, const void *) noexcept;
//     ...
//     JobServices services_;
//   };
#pragma once

#include <cstdint>
#include <utility>

#include "sepfmt/rpx.h"

namespace sepfmt::host {

struct JobServicesAdapter {
  // Sets every member of `record`: its size, `host` as the context, the
  // seven callbacks and the capabilities the host asks for (RPX_JOB_... bits).
  template <class Host>
  static void fill(JobServices &record, Host &host, std::uint32_t capabilities) {
    record = JobServices{};
    record.size = sizeof record;
    record.hostContext = &host;
    record.beginSection = &forward<&Host::beginSection, Host>;
    record.endSection = &forward<&Host::endSection, Host>;
    record.getReportText = &forward<&Host::getReportText, Host>;
    record.getFieldValue = &forward<&Host::getFieldValue, Host>;
    record.formatValue = &forward<&Host::formatValue, Host>;
    record.getCellList = &forward<&Host::getCellList, Host>;
    record.writeOutput = &forward<&Host::writeOutput, Host>;
    record.capabilities = capabilities;
  }

 private:
  // The callback behind one member; its parameters are deduced from the
  // callback type the record's member asks for.
  template <auto Member, class Host, class... Parameters>
  static std::uint16_t forward(void *context, Parameters... parameters) noexcept {
    Host &host = *static_cast<Host *>(context);
    if constexpr (noexcept((host.*Member)(parameters...))) {
      return (host.*Member)(parameters...);
    } else {
      try {
        return (host.*Member)(parameters...);
      } catch (...) {
        return host.callbackFailed();
      }
    }
  }
};

}  // namespace sepfmt::host
