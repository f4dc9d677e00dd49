// The profile stand-in: an INI file parsed into a cache of sections and keys.
// The cache plays the part of the system's own copy of WIN.INI, so it lives
// in system storage, not in the module heap: it outlives every instance and
// a failing module heap must not change what the profile reports.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace sepfmt::platform {
namespace {

constexpr const char *kProfileVariable = "SEPFMT_PROFILE";
constexpr const char *kConfigHomeVariable = "XDG_CONFIG_HOME";
constexpr const char *kHomeVariable = "HOME";
constexpr std::string_view kProfileInConfigHome = "/sepfmt/win.ini";
constexpr std::string_view kConfigUnderHome = "/.config";
constexpr std::string_view kBlanks = " \t\r\f\v";
constexpr char kCommentMark = ';';
// The most of the file that is read, as WIN.INI held at most 64 KiB: keys
// beyond it, and a line it cuts, are not seen. It bounds the memory the
// cache takes whatever file the path names.
constexpr std::size_t kProfileReadLimit = 64 * 1024;

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders names without regard to ASCII case; transparent, so a look-up by
// string_view allocates nothing.
struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
      const char x = asciiLower(a[i]);
      const char y = asciiLower(b[i]);
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
  }
};

using KeyTable = std::map<std::string, std::string, CaseInsensitiveLess>;
using SectionTable = std::map<std::string, KeyTable, CaseInsensitiveLess>;

// What tells one state of the file from another without reading it.
struct FileIdentity {
  std::string path;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long mtimeSeconds = 0;
  long mtimeNanoseconds = 0;

  bool operator==(const FileIdentity &) const = default;
};

// A key looked up before, by the caller's pointers and the texts they held,
// with the value found (null: absent). A key read for every field, such as
// the decimal places of a number, is then answered without a search.
struct RecentLookup {
  static constexpr std::size_t NameRoom = 32;
  const char *section = nullptr;
  const char *key = nullptr;
  char sectionName[NameRoom] = {};
  char keyName[NameRoom] = {};
  const std::string *value = nullptr;
};
constexpr std::size_t RecentLookupCount = 4;

struct ProfileCache {
  bool loaded = false;
  FileIdentity identity;
  SectionTable sections;
  // Valid for the tables above; emptied whenever they are replaced.
  RecentLookup recent[RecentLookupCount];
  std::size_t recentUsed = 0;
  std::size_t nextRecent = 0;
};

void forgetRecentLookups(ProfileCache &profile) {
  profile.recentUsed = 0;
  profile.nextRecent = 0;
}

// The same pointers holding the same texts: the same answer as last time.
const RecentLookup *findRecent(const ProfileCache &profile, const char *section, const char *key) {
  for (std::size_t i = 0; i < profile.recentUsed; ++i) {
    const RecentLookup &entry = profile.recent[i];
    if (entry.section == section && entry.key == key &&
        std::strcmp(entry.sectionName, section) == 0 && std::strcmp(entry.keyName, key) == 0) {
      return &entry;
    }
  }
  return nullptr;
}

void rememberLookup(ProfileCache &profile, const char *section, const char *key,
                    const std::string *value) {
  const std::size_t sectionLength = std::strlen(section);
  const std::size_t keyLength = std::strlen(key);
  if (sectionLength >= RecentLookup::NameRoom || keyLength >= RecentLookup::NameRoom) return;
  RecentLookup &entry = profile.recent[profile.nextRecent];
  profile.nextRecent = (profile.nextRecent + 1) % RecentLookupCount;
  if (profile.recentUsed < RecentLookupCount) ++profile.recentUsed;
  entry.section = section;
  entry.key = key;
  std::memcpy(entry.sectionName, section, sectionLength + 1);
  std::memcpy(entry.keyName, key, keyLength + 1);
  entry.value = value;
}

ProfileCache &cache() {
  static ProfileCache profileCache;
  return profileCache;
}

std::string profilePath() {
  const char *explicitPath = std::getenv(kProfileVariable);
  if (explicitPath != nullptr && *explicitPath != '\0') return explicitPath;
  const char *configHome = std::getenv(kConfigHomeVariable);
  if (configHome != nullptr && *configHome != '\0') {
    return std::string(configHome).append(kProfileInConfigHome);
  }
  const char *home = std::getenv(kHomeVariable);
  if (home != nullptr && *home != '\0') {
    return std::string(home).append(kConfigUnderHome).append(kProfileInConfigHome);
  }
  return {};
}

FileIdentity identityOf(const std::string &path, const struct stat &status) {
  FileIdentity identity;
  identity.path = path;
  identity.exists = true;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.size = status.st_size;
  identity.mtimeSeconds = status.st_mtim.tv_sec;
  identity.mtimeNanoseconds = status.st_mtim.tv_nsec;
  return identity;
}

FileIdentity currentIdentity(const std::string &path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    FileIdentity absent;
    absent.path = path;
    return absent;
  }
  return identityOf(path, status);
}

std::string_view trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Lines are "[section]" or "key=value"; blank lines, comments and keys
// outside a section are skipped. The first occurrence of a key wins.
SectionTable parseProfile(std::string_view content) {
  SectionTable sections;
  KeyTable *currentSection = nullptr;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
    line = trimBlanks(line.substr(0, line.find('\0')));
    if (line.empty() || line.front() == kCommentMark) continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      const std::string_view name = trimBlanks(line.substr(1, close - 1));
      currentSection = &sections.try_emplace(std::string(name)).first->second;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (currentSection == nullptr || equals == std::string_view::npos) continue;
    const std::string_view key = trimBlanks(line.substr(0, equals));
    if (key.empty()) continue;
    currentSection->try_emplace(std::string(key), std::string(trimBlanks(line.substr(equals + 1))));
  }
  return sections;
}

// The first kProfileReadLimit bytes of the file at the descriptor; false on
// a read error. A line that the limit cuts is left out whole.
bool readBounded(int descriptor, std::string &content) {
  content.resize(kProfileReadLimit);
  std::size_t filled = 0;
  while (filled < content.size()) {
    const ssize_t got = ::read(descriptor, content.data() + filled, content.size() - filled);
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  if (filled == kProfileReadLimit) {
    char next = 0;
    if (::read(descriptor, &next, 1) == 1 && next != '\n') {
      const std::size_t lastLineEnd = content.rfind('\n');
      content.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1);
    }
  }
  return true;
}

// Reads the file when it is a regular one: a FIFO, a device or a directory
// under the profile's name is no profile, and opening it must not wait for
// a writer. The identity is taken from the open descriptor so that contents
// and identity belong to the same state of the file.
void loadProfile(ProfileCache &profile, const std::string &path) {
  profile.loaded = true;
  forgetRecentLookups(profile);
  profile.sections.clear();
  profile.identity = FileIdentity{};
  profile.identity.path = path;
  if (!currentIdentity(path).exists) return;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return;
  struct stat status {};
  std::string content;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
      readBounded(descriptor, content)) {
    profile.sections = parseProfile(content);
    profile.identity = identityOf(path, status);
  }
  ::close(descriptor);
}

// The cache, read from the file if it has not been yet.
ProfileCache &loadedCache() {
  ProfileCache &profile = cache();
  if (profile.loaded) return profile;
  try {
    loadProfile(profile, profilePath());
  } catch (...) {
    // Out of memory: the profile shows no keys until the next check.
    forgetRecentLookups(profile);
    profile.sections.clear();
  }
  return profile;
}

// The key's value, or null when the section or the key is absent.
const std::string *findValue(const char *section, const char *key) {
  if (section == nullptr || key == nullptr) return nullptr;
  ProfileCache &profile = loadedCache();
  if (const RecentLookup *recent = findRecent(profile, section, key)) return recent->value;
  const std::string *value = nullptr;
  const SectionTable &sections = profile.sections;
  const auto sectionEntry = sections.find(std::string_view(section));
  if (sectionEntry != sections.end()) {
    const auto keyEntry = sectionEntry->second.find(std::string_view(key));
    if (keyEntry != sectionEntry->second.end()) value = &keyEntry->second;
  }
  rememberLookup(profile, section, key, value);
  return value;
}

// An optional sign and decimal digits; anything after them is ignored, and
// a text without digits is 0. Values beyond int are held at its limits.
int parseProfileInt(const std::string &text) {
  std::size_t position = 0;
  bool negative = false;
  if (position < text.size() && (text[position] == '-' || text[position] == '+')) {
    negative = text[position] == '-';
    ++position;
  }
  long long magnitude = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
    magnitude = magnitude * 10 + (text[position] - '0');
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

int GetProfileString(const char *section, const char *key, const char *defaultText, char *buffer,
                     int size) {
  if (buffer == nullptr || size <= 0) return 0;
  const std::string *value = findValue(section, key);
  const char *text = value != nullptr ? value->c_str() : defaultText;
  const std::size_t length =
      value != nullptr ? value->size() : (text != nullptr ? std::strlen(text) : 0);
  const std::size_t room = static_cast<std::size_t>(size) - 1;
  const std::size_t count = length < room ? length : room;
  if (count > 0) std::memcpy(buffer, text, count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

int GetProfileInt(const char *section, const char *key, int defaultValue) {
  const std::string *value = findValue(section, key);
  return value != nullptr ? parseProfileInt(*value) : defaultValue;
}

void refreshProfile() {
  ProfileCache &profile = cache();
  try {
    const std::string path = profilePath();
    if (profile.loaded && currentIdentity(path) == profile.identity) return;
    loadProfile(profile, path);
  } catch (...) {
    profile.loaded = true;
    forgetRecentLookups(profile);
    profile.sections.clear();
    profile.identity = FileIdentity{};
  }
}

}  // namespace sepfmt::platform
