#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/<name>/.

The binary seeds are spelled out here in the harnesses' own byte layouts
(see the comments at the top of each *_fuzzer.cpp and of fuzz_report.h), so
that a reader can see what each seed exports. Run it after changing a layout:

    python3 fuzz/make_seeds.py
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"

TEXT, OTHER, DATE, WHOLE, DECIMAL, CURRENCY, MEMO = 10, 8, 9, 3, 6, 7, 11
HEADER, GROUP_HEADER, DETAIL, GROUP_FOOTER, FOOTER = 1, 2, 3, 4, 6


def u16(value):
    return struct.pack("<H", value)


def text_parts(main, mask_extra=0):
    """A field's parts byte and texts: main text only (mask 0 after the flip)."""
    return bytes([mask_extra, len(main)]) + main


def field(kind, main, skip=0):
    return bytes([kind, skip]) + text_parts(main)


def obj(*fields):
    return bytes([0, len(fields)]) + b"".join(fields)


def section(*objects, visible=True):
    return bytes([0 if visible else 7, len(objects)]) + b"".join(objects)


def report(shape, groups, sections, cell_lists=b"\x00", breakages=b"\x00"):
    """Sound plan (0): sections in line order, the detail's repetition byte first."""
    return bytes([shape, groups, 0]) + b"".join(sections) + cell_lists + breakages


def job_seed(format_choice, same_number, same_date, separator, quote, report_bytes,
             faults=b"\x00", control=0, heap=0xFF, extensions=0, records=((0, 0),)):
    out = bytes([format_choice, same_number, same_date, len(separator)]) + separator
    out += bytes([quote]) + report_bytes + faults + bytes([control, heap, extensions])
    out += bytes([len(records)])
    for ends, closing in records:
        out += bytes([ends, closing])
    return out


def grouped_report():
    # Leading, closing and trailing sections too (shape bits 1 to 3); one group.
    return report(0x0E, 1, [
        section(obj(field(OTHER, b"L"))),                              # leading
        section(obj(field(TEXT, b"Sales"))),                           # header
        section(obj(field(TEXT, b"North"))),                           # group header 1
        b"\x00" + section(obj(field(TEXT, b"Widget, large"),           # detail, 1 repetition
                              field(DECIMAL, b"1,234.50"), field(DATE, b"2024-01-31"),
                              field(CURRENCY, b"9.99"), field(WHOLE, b"7", skip=200))),
        section(obj(field(WHOLE, b"2,469"))),                          # group footer 1
        section(obj(field(OTHER, b"C"))),                              # closing
        section(obj(field(OTHER, b"end"))),                            # footer
        section(obj(field(MEMO, b"T"))),                               # trailing
    ])


def grid_report():
    # Grid mode; two lists of two rows and three columns, one cell empty.
    cells = b""
    for _ in range(2):
        cells += b"\x00" + bytes([3, 2])                               # list: 3 columns, 2 rows
        # A cell: its byte, the index of its field (the detail's are 1 to 3), its text.
        cells += bytes([0, 1]) + text_parts(b"a,b")
        cells += bytes([0, 2]) + text_parts(b"1,000")
        cells += bytes([3])                                            # empty cell
        cells += bytes([0, 1]) + text_parts(b"x")
        cells += bytes([0, 2]) + text_parts(b"2")
        cells += bytes([0, 3]) + text_parts(b"2024-02-01")
    return report(0x01, 0, [
        section(obj(field(TEXT, b"Sales"))),
        b"\x00" + section(obj(field(TEXT, b""), field(WHOLE, b""), field(DATE, b""))),
        section(obj(field(OTHER, b"end"))),
    ], cell_lists=bytes([2]) + cells)


def broken_report():
    # The grouped report with breakages: a null field entry and a group
    # level above the report's groups.
    sound = grouped_report()
    return sound[:-1] + bytes([2, 7, 3, 0, 15, 2]) + u16(5)


def job_seeds():
    one_group_records = ((0, 0), (1, 0), (0, 1))
    return {
        "csv_grouped": job_seed(0, 1, 1, b"", 0, grouped_report(), records=one_group_records),
        "tsv_regional": job_seed(1, 0, 0, b"", 0, grouped_report(), records=one_group_records),
        "chr_grouped": job_seed(2, 0, 1, b" | ", ord("'"), grouped_report(),
                                records=one_group_records),
        "csv_grid": job_seed(0, 0, 0, b"", 0, grid_report(), records=((0, 0), (0, 0))),
        # The fifth write answers 9; then a second job on the same instance.
        "chr_write_fails": job_seed(2, 1, 1, b";", ord('"'), grouped_report(),
                                    faults=bytes([1, 6, 4, 0]) + u16(9) + b"\x00",
                                    control=0x04, records=one_group_records),
        # The third write comes back one byte short.
        "tsv_short_write": job_seed(1, 1, 1, b"", 0, grid_report(),
                                    faults=bytes([1, 6, 2, 1]) + u16(0) + b"\xff"),
        "csv_broken": job_seed(0, 1, 1, b"", 0, broken_report(), control=0x08,
                               records=one_group_records),
        "csv_no_memory": job_seed(0, 0, 0, b"", 0, grouped_report(), heap=3,
                                  records=one_group_records),
        # Standard quoting; then the formula guard, LF line ends and a quote of two characters.
        "csv_standard": job_seed(0, 1, 1, b"", 0, grouped_report(), extensions=0x01,
                                 records=one_group_records),
        "chr_every_extension": job_seed(2, 0, 0, b";", ord('"'), grid_report(), extensions=0x0F,
                                        records=((0, 0), (0, 0))),
        # Joined writes (control 0x10): a whole grid; a grouped job whose fourth
        # getReportText answers 9, so the joined bytes are handed over after it.
        "csv_grid_joined": job_seed(0, 0, 0, b"", 0, grid_report(), control=0x10,
                                    records=((0, 0), (0, 0))),
        "chr_joined_text_fails": job_seed(2, 1, 1, b";", ord('"'), grouped_report(),
                                          faults=bytes([1, 2, 3, 0]) + u16(9) + b"\x00",
                                          control=0x10, records=one_group_records),
    }


def options_seeds():
    def head(choice, source, heap=0xFF, format_id=b""):
        # Choice 4 reads a 32-bit format id of its own.
        return bytes([choice]) + format_id + bytes([source, heap]) + u16(0x4711)

    def block(raw):
        return bytes([len(raw)]) + raw

    chr_block = u16(0x8009) + u16(1) + u16(0) + b'"' + b",\x00"
    return {
        "csv_block": head(0, 1) + block(u16(6) + u16(1) + u16(2)),
        "chr_block": head(2, 1) + block(chr_block),
        "chr_long_separator": head(2, 1) + block(u16(0x8018) + u16(0) + u16(0) + b"'" +
                                                b"<--separator-of-24-chars-->"),
        "chr_record": head(2, 2) + u16(15) + u16(0) + u16(1) + b"'" + b"\x01" + bytes([3]) + b"; ;",
        "id_outside_catalogue": head(4, 1, format_id=struct.pack("<I", 65537)) + block(chr_block),
        # Dialogs: type " | " and "''" into the separator dialog, tick both boxes.
        "chr_dialogs": head(2, 0) + b"\x01" + bytes([3]) + b" | " + b"\x01" + bytes([2]) + b"''" +
                       b"\x00" + u16(1) + u16(1) + b"\x00",
        "csv_dialog_cancelled": head(0, 0) + u16(1) + u16(0) + b"\x04",
        "chr_no_memory": head(2, 1, heap=2) + block(chr_block),
        # Extended blocks: the bits, and for chr the whole quote after the separator's NUL;
        # one whose tail is cut after two bytes, which is refused.
        "csv_extended_block": head(0, 1) + block(u16(8) + u16(1) + u16(0) + u16(5)),
        "chr_extended_block": head(2, 1) + block(u16(0x800E) + u16(0) + u16(1) + b"<" + b";\x00" +
                                                 u16(3) + b"\x02" + b"<<"),
        "chr_cut_tail": head(2, 1) + block(u16(0x800B) + u16(0) + u16(0) + b'"' + b",\x00" + u16(1)),
        # An extended record: its bits and a pointer to the whole quote.
        "chr_extended_record": head(2, 2) + u16(15) + u16(0) + u16(1) + b"'" + b"\x01" + bytes([1]) +
                               b";" + b"\x01" + u16(1) + bytes([2]) + b"''" + b"\x01",
    }


def profile_seeds():
    return {
        "german.ini": (HERE.parent / "tests/cli/data/german.ini").read_bytes(),
        "quoted.ini": b'[Intl]\nsThousand=" "\nsDecimal=""\nsShortDate="M/d/yy"\n'
                      b"iNegCurr=11\niCurrDigits=0\niDigits=7\n",
        "odd_values.ini": b"[intl]\r\nsLanguage=toolong\r\niDigits=-40000\r\n"
                          b"iCurrDigits=99999999999\r\nsShortDate=yyyyMMdd\r\n"
                          b"[Intl]\r\niLZero=x\r\n; comment\r\nnokey\r\n=value\r\n",
        "empty.ini": b"",
    }


def language_seeds():
    return {
        "english.txt": (HERE.parent / "resources/strings/english.txt").read_bytes(),
        "deu.txt": (HERE.parent / "resources/languages/deu.txt").read_bytes(),
        "escapes.txt": "\ufeff1000 = \"Zeichen \\x80 \\\\ \\\" ?? \\t\"\r\n1001 = \"ä\"\r\n"
                       "1002 = \"x\"\n1003 = \"y\"\n1004 = \"z\"\n1005 = \"w\"\n1006 = \"v\"\n"
                       "1007 = \"> \"\n1008 = \";;;;;;;;;;;;;;;;;;;;\"\n1009 = \"\\t\"\n"
                       "1010 = \"''\"\n".encode("utf-8"),
        "missing_quote.txt": b'1000 = "a"\n1010 = ""\n',
    }


def write(name, seeds):
    directory = CORPUS / name
    directory.mkdir(parents=True, exist_ok=True)
    for file_name, data in seeds.items():
        (directory / file_name).write_bytes(data)


if __name__ == "__main__":
    write("report_job", job_seeds())
    write("options", options_seeds())
    write("profile", profile_seeds())
    write("language_file", language_seeds())
