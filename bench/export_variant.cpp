#include "bench/export_variant.h"

namespace sepfmt::bench {

const char *variantName(Variant variant) {
  switch (variant) {
    case Variant::ReportPath:
      return "record/report";
    case Variant::ValuePath:
      return "record/value";
    case Variant::Grid:
      return "grid/cells";
  }
  return "?";
}

bool isGrid(Variant variant) {
  return variant == Variant::Grid;
}

}  // namespace sepfmt::bench
