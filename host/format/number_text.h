// Numbers written by a NumberStyle: rounding, decimal places, thousands
// grouping, decimal mark, leading zero, the three negative styles and the
// place of a currency symbol.
#pragma once

#include "host/format/rendered_text.h"
#include "host/report/report_format.h"
#include "host/values/decimal.h"

namespace sepfmt::host {

// Into `out`, whose storage is reused.
void renderNumber(const Decimal &value, const NumberStyle &style, RenderedText &out);
RenderedText renderNumber(const Decimal &value, const NumberStyle &style);

}  // namespace sepfmt::host
