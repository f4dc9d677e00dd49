#include "platform/path_runtime.h"

#include <unistd.h>

#include <climits>
#include <cstdint>

#include "platform/code_page.h"

namespace sepfmt::platform {
namespace {

// Component limits of the 16-bit run time, in characters.
constexpr int DriveLimit = FnsplitMaxDrive - 1;
constexpr int DirLimit = FnsplitMaxDir - 1;
constexpr int NameLimit = FnsplitMaxFile - 1;
constexpr int ExtLimit = FnsplitMaxExt - 1;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isCurrentDirectory(const char *begin, const char *end) {
  return end - begin == 1 && begin[0] == '.';
}

bool isParentDirectory(const char *begin, const char *end) {
  return end - begin == 2 && begin[0] == '.' && begin[1] == '.';
}

// The end of the longest run of whole characters from `begin` (not past `end`)
// that has at most `limit` bytes.
const char *cutByCharacter(const char *begin, const char *end, int limit) {
  const char *p = begin;
  while (p < end) {
    const char *next = AnsiNext(p);
    if (next > end || next - begin > limit) break;
    p = next;
  }
  return p;
}

void copyComponent(char *out, const char *begin, const char *end, int limit) {
  if (out == nullptr) return;
  const char *stop = cutByCharacter(begin, end, limit);
  int length = 0;
  for (const char *p = begin; p < stop; ++p) out[length++] = *p;
  out[length] = '\0';
}

void clear(char *out) {
  if (out != nullptr) out[0] = '\0';
}

bool holdsWildcard(const char *begin, const char *end) {
  for (const char *p = begin; p < end; p = AnsiNext(p)) {
    if (*p == '*' || *p == '?') return true;
  }
  return false;
}

// Builds an absolute path element by element in a bounded work area, folding
// "." and ".." and keeping each separator as the input wrote it. Input that
// does not fit the work area fails like a result that does not fit the buffer.
class PathBuilder {
 public:
  // Drive (possibly empty) and the root separator.
  void start(const char *drive, int driveLength, char root) {
    length_ = 0;
    depth_ = 0;
    overflow_ = false;
    endsWithSeparator_ = false;
    for (int i = 0; i < driveLength; ++i) put(drive[i]);
    put(root);
    rootLength_ = length_;
  }

  // Adds the elements of `text`; `separator` stands before its first element.
  void addElements(const char *text, char separator) {
    const char *p = text;
    while (*p != '\0') {
      const char *begin = p;
      while (*p != '\0' && !isSeparator(*p)) p = AnsiNext(p);
      addElement(begin, p, separator);
      if (*p == '\0') break;
      separator = *p;
      ++p;
      endsWithSeparator_ = *p == '\0';
      lastSeparator_ = separator;
    }
  }

  // The result with its NUL into `buffer`, or false when it needs more than `size` bytes.
  bool finish(char *buffer, int size) {
    if (endsWithSeparator_ && depth_ > 0) put(lastSeparator_);
    if (overflow_ || length_ + 1 > size) return false;
    for (int i = 0; i < length_; ++i) buffer[i] = work_[i];
    buffer[length_] = '\0';
    return true;
  }

 private:
  // Enough for the longest current directory and a path of the same size.
  static constexpr int WorkSize = 2 * PATH_MAX;
  static constexpr int MaxDepth = WorkSize / 2;

  void put(char c) {
    if (length_ < WorkSize) {
      work_[length_++] = c;
    } else {
      overflow_ = true;
    }
  }

  void addElement(const char *begin, const char *end, char separator) {
    endsWithSeparator_ = false;
    if (overflow_ || begin == end) return;  // a run of separators counts as one
    if (isCurrentDirectory(begin, end)) return;
    if (isParentDirectory(begin, end)) {  // takes back the last element; none above the root
      if (depth_ > 0) length_ = starts_[--depth_];
      return;
    }
    if (depth_ == MaxDepth) {
      overflow_ = true;
      return;
    }
    starts_[depth_++] = length_;
    if (length_ > rootLength_) put(separator);
    for (const char *p = begin; p < end; ++p) put(*p);
  }

  char work_[WorkSize];
  int starts_[MaxDepth];  // where each kept element (with its separator) begins
  int length_ = 0;
  int rootLength_ = 0;
  int depth_ = 0;
  bool overflow_ = false;
  bool endsWithSeparator_ = false;
  char lastSeparator_ = '/';
};

}  // namespace

std::uint16_t fnsplit(const char *path, char *drive, char *dir, char *name, char *ext) {
  clear(drive);
  clear(dir);
  clear(name);
  clear(ext);
  if (path == nullptr) return 0;

  while (*path == ' ') ++path;
  const char *end = path;
  while (*end != '\0') {
    const char *next = AnsiNext(end);
    if (next - path > FnsplitMaxPath) break;
    end = next;
  }

  std::uint16_t flags = 0;
  const char *rest = path;
  if (end - path >= 2 && path[1] == ':') {
    copyComponent(drive, path, path + 2, DriveLimit);
    flags |= FnsplitDrive;
    rest = path + 2;
  }

  const char *finalElement = rest;
  for (const char *p = rest; p < end; p = AnsiNext(p)) {
    if (isSeparator(*p)) finalElement = p + 1;
  }
  if (isCurrentDirectory(finalElement, end) || isParentDirectory(finalElement, end)) {
    finalElement = end;
  }  // "." and ".." name directories

  const char *dot = nullptr;
  for (const char *p = finalElement; p < end; p = AnsiNext(p)) {
    if (*p == '.') dot = p;
  }
  const char *nameEnd = dot != nullptr ? dot : end;

  if (finalElement > rest) {
    copyComponent(dir, rest, finalElement, DirLimit);
    flags |= FnsplitDirectory;
  }
  if (nameEnd > finalElement) {
    copyComponent(name, finalElement, nameEnd, NameLimit);
    flags |= FnsplitFilename;
  }
  if (end > nameEnd) {
    copyComponent(ext, nameEnd, end, ExtLimit);
    flags |= FnsplitExtension;
  }
  if (holdsWildcard(finalElement, end)) flags |= FnsplitWildcards;
  return flags;
}

// This platform has no drive letters: a path without one gets none, and a
// relative path takes the process's current directory. A path that names a
// drive keeps it; since no drive has a current directory here, a drive with
// a relative path ("C:name") cannot be made absolute and fails.
char *fullpath(char *buffer, const char *path, int size) {
  if (buffer == nullptr || path == nullptr || size <= 0) return nullptr;

  const int driveLength = path[0] != '\0' && path[1] == ':' ? 2 : 0;
  const char *rest = path + driveLength;

  static PathBuilder builder;  // a large work area; one thread, never re-entered
  if (isSeparator(rest[0])) {
    builder.start(path, driveLength, rest[0]);
    builder.addElements(rest + 1, rest[0]);
  } else {
    if (driveLength != 0) return nullptr;
    char current[PATH_MAX];
    if (::getcwd(current, sizeof current) == nullptr || current[0] != '/') return nullptr;
    builder.start(path, 0, '/');
    builder.addElements(current + 1, '/');
    builder.addElements(rest, '/');
  }
  return builder.finish(buffer, size) ? buffer : nullptr;
}

}  // namespace sepfmt::platform
