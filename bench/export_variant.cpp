/*
 * Turns variants and write forms into the name parts from which benchmark names and the count
 * tool's keys are built.
 */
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
  // Reached only for a value that is no enumerator.
  return "?";
}

bool isGrid(Variant variant) {
  return variant == Variant::Grid;
}

const char *exportName(WriteForm form) {
  return form == WriteForm::Joined ? "export" : "export-pieces";
}

}  // namespace sepfmt::bench
