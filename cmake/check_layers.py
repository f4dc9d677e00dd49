#!/usr/bin/env python3
"""Checks that every #include of a part of the source tree stays within what
that part may see.

  check_layers.py --source-dir DIR --root src --root include --root . \\
      --public include --part NAME=FOLDER:SEEN,SEEN... ...

Each include is looked up as the compiler would: a quoted one next to its file
first, then under every root. One that names no file of the tree (a system or
library header, or a generated file) is left alone. One that does must land in
the public folder, in the including file's own part or in a part it sees;
anything else, a file of the tree outside every part included, is reported.
A file belongs to the part whose folder holds it most closely. Exits 1 and
lists every such include when one is found.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")


class Part:
    def __init__(self, name, folder, seen):
        self.name = name
        self.folder = folder
        self.seen = seen


def parse_part(text):
    name, _, rest = text.partition("=")
    folder, _, seen = rest.partition(":")
    if not name or not folder:
        raise argparse.ArgumentTypeError(f"not NAME=FOLDER:SEEN,...: {text}")
    return Part(name, os.path.normpath(folder), {s for s in seen.split(",") if s})


def within(path, folder):
    return folder == "." or path == folder or path.startswith(folder + os.sep)


def part_of(path, parts):
    holders = [part for part in parts if within(path, part.folder)]
    return max(holders, key=lambda part: len(part.folder), default=None)


def resolve(source_dir, including, quoted, name, roots):
    """The included file, relative to the source folder, or None."""
    places = [os.path.dirname(including)] if quoted else []
    for place in places + roots:
        candidate = os.path.normpath(os.path.join(place, name))
        if os.path.isfile(os.path.join(source_dir, candidate)):
            return candidate
    return None


def sources_of(source_dir, part, parts):
    for directory, _, files in os.walk(os.path.join(source_dir, part.folder)):
        for file in sorted(files):
            if not file.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.relpath(os.path.join(directory, file), source_dir)
            if part_of(path, parts) is part:
                yield path


def violations(source_dir, roots, public, parts):
    found = []
    for part in parts:
        for path in sorted(sources_of(source_dir, part, parts)):
            with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    name = match.group(2)
                    target = resolve(source_dir, path, match.group(1) == '"', name, roots)
                    if target is None or within(target, public):
                        continue
                    owner = part_of(target, parts)
                    if owner is part or (owner is not None and owner.name in part.seen):
                        continue
                    where = f"{owner.name} ({owner.folder})" if owner else "no part"
                    found.append(f"{path}:{number}: {part.name} includes {name}, of {where}; "
                                 f"{part.name} sees only "
                                 f"{', '.join(sorted(part.seen)) or 'the public header'}")
    return found


def main(arguments=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--root", action="append", default=[])
    parser.add_argument("--public", required=True)
    parser.add_argument("--part", action="append", type=parse_part, default=[])
    options = parser.parse_args(arguments)
    found = violations(options.source_dir, [os.path.normpath(r) for r in options.root],
                       os.path.normpath(options.public), options.part)
    for line in found:
        print(line)
    files = sum(len(list(sources_of(options.source_dir, p, options.part))) for p in options.part)
    print(f"layering: {files} files of {len(options.part)} parts, "
          f"{len(found)} includes out of bounds")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
