/*
 * A whole host of sepfmt.so in C99: it loads the plug-in, exports a report
 * of three records as comma-separated values to standard output, numbers
 * and dates formatted by the plug-in's regional settings, and gives
 * everything back. Against an installed sepfmt:
 *
 *   cc $(pkg-config --cflags sepfmt) -std=c99 host.c -o host $(pkg-config --libs sepfmt)
 *   ./host "$(pkg-config --variable=plugin sepfmt)"
 *
 * It answers 0 when the export succeeded, 1 when the plug-in could not be
 * loaded, and 10 + the plug-in's status otherwise.
 */
#include <dlfcn.h>
#include <sepfmt/rpx.h>
#include <stdio.h>
#include <string.h>

/* ---- The report: a title, one line per sale, a footer. ---------------- */

typedef struct Sale {
  const char *customer;
  const char *amountShown; /* as the report shows it */
  long cents;
  int year, month, day;
} Sale;

static const Sale sales[] = {
    {"Miller, Ann", "1,250.00", 125000, 2024, 3, 1},
    {"Okafor \"Ike\"", "89.90", 8990, 2024, 3, 17},
    {"Lindqvist", "12,000.05", 1200005, 2024, 11, 30},
};
enum { SaleCount = sizeof sales / sizeof sales[0] };

/* What the plug-in reads of each field: its value kind, and two members
 * that must not be null. The host's own format record is never read by the
 * plug-in; here it only marks which column a field is. */
typedef struct Column {
  FieldItem item;
  ValueInfo value;
  int formatSpec;
} Column;

enum { TitleColumn, CustomerColumn, AmountColumn, DateColumn, FooterColumn, ColumnCount };

typedef struct Report {
  Column columns[ColumnCount];
  const FieldItem *titleFields[1], *detailFields[3], *footerFields[1];
  ReportObject titleObject, detailObject, footerObject;
  const ReportObject *titleObjects[1], *detailObjects[1], *footerObjects[1];
  AreaInfo area;
  SectionDisplay shown;
  SectionInfo header, detail, footer;
  const SectionInfo *sections[3];
  ReportDescription description;
} Report;

static void makeColumn(Report *report, int which, uint16_t kind) {
  Column *column = &report->columns[which];
  memset(column, 0, sizeof *column);
  column->item.size = sizeof column->item;
  column->value.size = sizeof column->value;
  column->value.kind = kind;
  column->formatSpec = which;
  column->item.auxData = column; /* any non-null pointer */
  column->item.formatSpec = &column->formatSpec;
  column->item.valueInfo = &column->value;
}

static void makeSection(Report *report, SectionInfo *section, uint16_t kind, ReportObject *object,
                        const ReportObject **objects, const FieldItem **fields,
                        uint16_t fieldCount) {
  memset(object, 0, sizeof *object);
  object->size = sizeof *object;
  object->fieldCount = fieldCount;
  object->fields = fields;
  objects[0] = object;
  memset(section, 0, sizeof *section);
  section->size = sizeof *section;
  section->kind = kind;
  section->area = &report->area; /* the detail's: written once per record */
  section->display = &report->shown;
  section->objectCount = 1;
  section->objects = objects;
}

/* The report stays where it is, unchanged, while the instance lives. */
static void buildReport(Report *report) {
  memset(report, 0, sizeof *report);
  makeColumn(report, TitleColumn, RPX_KIND_TEXT);
  makeColumn(report, CustomerColumn, RPX_KIND_TEXT);
  makeColumn(report, AmountColumn, RPX_KIND_DECIMAL);
  makeColumn(report, DateColumn, RPX_KIND_DATE);
  makeColumn(report, FooterColumn, RPX_KIND_OTHER);
  report->titleFields[0] = &report->columns[TitleColumn].item;
  report->detailFields[0] = &report->columns[CustomerColumn].item;
  report->detailFields[1] = &report->columns[AmountColumn].item;
  report->detailFields[2] = &report->columns[DateColumn].item;
  report->footerFields[0] = &report->columns[FooterColumn].item;
  report->area.size = sizeof report->area;
  report->area.number = 1;
  report->shown.size = sizeof report->shown;
  report->shown.visible = 1;
  makeSection(report, &report->header, HeaderSection, &report->titleObject, report->titleObjects,
              report->titleFields, 1);
  makeSection(report, &report->detail, DetailSection, &report->detailObject, report->detailObjects,
              report->detailFields, 3);
  makeSection(report, &report->footer, FooterSection, &report->footerObject, report->footerObjects,
              report->footerFields, 1);
  report->sections[0] = &report->header;
  report->sections[1] = &report->detail;
  report->sections[2] = &report->footer;
  report->description.size = sizeof report->description;
  report->description.sectionCount = 3;
  report->description.sections = report->sections;
}

/* ---- The job's callbacks. --------------------------------------------- */

typedef struct Host {
  FILE *out;
  int sale; /* the record being exported */
  /* The one answer handed out: valid until the plug-in asks for the next
   * value, as the interface requires. */
  char text[64];
  FormattedText answer;
} Host;

static int columnOf(const FieldItem *field) {
  return *(const int *)field->formatSpec;
}

static const FormattedText *answerText(Host *host, const char *text) {
  snprintf(host->text, sizeof host->text, "%s", text);
  memset(&host->answer, 0, sizeof host->answer);
  host->answer.size = sizeof host->answer;
  host->answer.text = host->text;
  return &host->answer;
}

/* The field as the report shows it. */
static const char *shownText(const Host *host, int column) {
  const Sale *sale = &sales[host->sale];
  switch (column) {
    case TitleColumn:
      return "Sales";
    case CustomerColumn:
      return sale->customer;
    case AmountColumn:
      return sale->amountShown;
    case FooterColumn:
      return "end";
    default:
      return "";
  }
}

static uint16_t beginSection(void *context, const SectionInfo *section, uint16_t atBoundary) {
  (void)context, (void)section, (void)atBoundary;
  return StatusOk;
}

static uint16_t endSection(void *context) {
  (void)context;
  return StatusOk;
}

static uint16_t getReportText(void *context, const FieldItem *field, const FormattedText **textOut,
                              uint16_t *extraOut) {
  Host *host = (Host *)context;
  (void)extraOut;
  *textOut = answerText(host, shownText(host, columnOf(field)));
  return StatusOk;
}

/* The value reference is the record's number; formatValue finds the value
 * by it and by the field. */
static uint16_t getFieldValue(void *context, const FieldItem *field, uintptr_t *valueOut,
                              uint16_t *extraOut) {
  (void)field, (void)extraOut;
  *valueOut = (uintptr_t)((Host *)context)->sale;
  return StatusOk;
}

static void formatAmount(char *out, size_t room, long cents, const NumberFormatSpec *spec) {
  char fraction[12];
  int places = spec->decimalPlaces < 0 ? 0 : spec->decimalPlaces > 2 ? 2 : spec->decimalPlaces;
  snprintf(fraction, sizeof fraction, "%02ld", cents % 100);
  fraction[places] = '\0';
  if (places == 0 || spec->decimalChar == '\0') {
    snprintf(out, room, "%ld", cents / 100);
  } else {
    snprintf(out, room, "%ld%c%s", cents / 100, spec->decimalChar, fraction);
  }
}

static void formatDate(char *out, size_t room, const Sale *sale, const DateFormatSpec *spec) {
  char day[12], month[12], year[12];
  snprintf(day, sizeof day, spec->dayLeadingZero ? "%02d" : "%d", sale->day);
  snprintf(month, sizeof month, spec->monthLeadingZero ? "%02d" : "%d", sale->month);
  snprintf(year, sizeof year, "%04d", sale->year);
  const char *shortYear = spec->fourDigitYear ? year : year + 2;
  const char *first = spec->firstSeparator, *second = spec->secondSeparator;
  if (spec->dateOrder == RPX_DATE_DAY_FIRST) {
    snprintf(out, room, "%s%s%s%s%s", day, first, month, second, shortYear);
  } else if (spec->dateOrder == RPX_DATE_MONTH_FIRST) {
    snprintf(out, room, "%s%s%s%s%s", month, first, day, second, shortYear);
  } else {
    snprintf(out, room, "%s%s%s%s%s", shortYear, first, month, second, day);
  }
}

/* spec is the field's own format record (a grid cell; not in this report),
 * or one of the plug-in's two records, told apart by their size. */
static uint16_t formatValue(void *context, const FieldItem *field, const void *spec,
                            uint16_t reserved, uintptr_t value, const FormattedText **textOut) {
  Host *host = (Host *)context;
  const Sale *sale = &sales[value < SaleCount ? value : 0];
  const uint16_t specSize = *(const uint16_t *)spec;
  char text[64];
  (void)reserved;
  if (spec == field->formatSpec) {
    snprintf(text, sizeof text, "%s", shownText(host, columnOf(field)));
  } else if (specSize == sizeof(NumberFormatSpec)) {
    formatAmount(text, sizeof text, sale->cents, (const NumberFormatSpec *)spec);
  } else if (specSize == sizeof(DateFormatSpec)) {
    formatDate(text, sizeof text, sale, (const DateFormatSpec *)spec);
  } else {
    return 99; /* comes back unchanged as the entry point's result */
  }
  *textOut = answerText(host, text);
  return StatusOk;
}

static uint16_t getCellList(void *context, const CellList **listOut) {
  (void)context;
  *listOut = NULL; /* record mode: never asked */
  return StatusOk;
}

static uint16_t writeOutput(void *context, uint32_t length, uint16_t *writtenOut,
                            const void *data) {
  *writtenOut = (uint16_t)fwrite(data, 1, length, ((Host *)context)->out);
  return StatusOk;
}

/* ---- Loading the plug-in and driving the export. ---------------------- */

typedef struct EntryPoints {
  RpxInitializeFn initialize;
  RpxTerminateFn terminate;
  RpxGetVersionFn getVersion;
  RpxInitExportFormatFn initExportFormat;
  RpxTermExportFormatFn termExportFormat;
  RpxStartJobFn startJob;
  RpxProcessRecordFn processRecord;
  RpxEndJobFn endJob;
} EntryPoints;

/* Every entry point by name; 0 when one is missing. dlsym answers an
 * object pointer, stored into the function pointer as POSIX allows. */
static int resolveEntryPoints(void *module, EntryPoints *entry) {
  const struct {
    const char *name;
    void **place;
  } table[] = {
      {"RPXINITIALIZE", (void **)&entry->initialize},
      {"RPXTERMINATE", (void **)&entry->terminate},
      {"RPXGETVERSION", (void **)&entry->getVersion},
      {"RPXINITEXPORTFORMAT", (void **)&entry->initExportFormat},
      {"RPXTERMEXPORTFORMAT", (void **)&entry->termExportFormat},
      {"RPXSTARTJOB", (void **)&entry->startJob},
      {"RPXPROCESSRECORD", (void **)&entry->processRecord},
      {"RPXENDJOB", (void **)&entry->endJob},
  };
  size_t i;
  for (i = 0; i < sizeof table / sizeof table[0]; ++i) {
    *table[i].place = dlsym(module, table[i].name);
    if (*table[i].place == NULL) {
      fprintf(stderr, "host: the plug-in has no entry point %s\n", table[i].name);
      return 0;
    }
  }
  return 1;
}

static uint16_t exportSales(const EntryPoints *entry, const Report *report, Host *host) {
  /* Numbers and dates by the regional settings: both "same formats" off. */
  const CommaTabOptionBlock options = {sizeof options, 0, 0};
  RpxInstance *instance = NULL;
  const FileTypeList *fileTypes = NULL;
  JobServices job;
  uint16_t status = entry->initExportFormat(0, &report->description, RPX_FORMAT_CSV, &options,
                                            &instance, &fileTypes);
  if (status != StatusOk) return status;
  fprintf(stderr, "host: exporting as %s\n", fileTypes->items[0]->typeName);

  memset(&job, 0, sizeof job);
  job.size = sizeof job;
  job.hostContext = host;
  job.beginSection = beginSection;
  job.endSection = endSection;
  job.getReportText = getReportText;
  job.getFieldValue = getFieldValue;
  job.formatValue = formatValue;
  job.getCellList = getCellList;
  job.writeOutput = writeOutput;
  status = entry->startJob(instance, &job);
  for (host->sale = 0; status == StatusOk && host->sale < SaleCount; ++host->sale) {
    status = entry->processRecord(instance, 0, 0); /* no groups: none ends */
  }
  if (status == StatusOk) status = entry->endJob(instance);
  entry->termExportFormat(instance, 0);
  return status;
}

int main(int argc, char **argv) {
  void *module;
  EntryPoints entry;
  Report report;
  Host host;
  uint16_t status;
  if (argc != 2) {
    fprintf(stderr, "usage: host PATH-OF-sepfmt.so\n");
    return 1;
  }
  module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (module == NULL) {
    fprintf(stderr, "host: %s\n", dlerror());
    return 1;
  }
  if (!resolveEntryPoints(module, &entry) || entry.getVersion() != RPX_INTERFACE_VERSION) {
    dlclose(module);
    return 1;
  }

  buildReport(&report);
  memset(&host, 0, sizeof host);
  host.out = stdout;
  status = entry.initialize(0);
  if (status == StatusOk) status = exportSales(&entry, &report, &host);
  entry.terminate(); /* due for every RPXINITIALIZE, also a failed one */
  dlclose(module);
  if (status != StatusOk) fprintf(stderr, "host: the plug-in answered %u\n", status);
  return status == StatusOk ? 0 : 10 + status;
}
