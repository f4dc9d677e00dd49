// The plug-in exports exactly its entry points: read from the dynamic symbol
// table of the built file, as the platform's loader sees it.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "loaded_plugin.h"

namespace sepfmt::test {
namespace {

// Copies the bytes because a record in the file need not be aligned for its type. One cut off by
// the end of the file comes back all zero, so an empty file has an e_shnum of 0 and yields no
// names.
template <typename Record>
Record readAt(const std::vector<char> &file, std::size_t offset) {
  Record record{};
  if (offset + sizeof record <= file.size())
    std::memcpy(&record, file.data() + offset, sizeof record);
  return record;
}

// The names of the defined functions and objects in .dynsym of a 64-bit ELF file.
std::set<std::string> definedDynamicSymbols(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  const auto header = readAt<Elf64_Ehdr>(file, 0);
  // EXPECT, since the ASSERT macros cannot be used in a function that returns a value. A file that
  // could not be opened fails here, its header being zero.
  EXPECT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0) << path;
  EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);

  std::set<std::string> names;
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    const auto symbols = readAt<Elf64_Shdr>(file, header.e_shoff + i * header.e_shentsize);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    // In a symbol table's section header, sh_link is the index of the section with its names.
    const auto strings =
        readAt<Elf64_Shdr>(file, header.e_shoff + symbols.sh_link * header.e_shentsize);
    for (std::size_t s = 0; s < symbols.sh_size / sizeof(Elf64_Sym); ++s) {
      const auto symbol = readAt<Elf64_Sym>(file, symbols.sh_offset + s * sizeof(Elf64_Sym));
      const int type = ELF64_ST_TYPE(symbol.st_info);
      // Undefined symbols are imports, not exports. This also drops entry 0, which ELF reserves as
      // an undefined symbol.
      if (symbol.st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_OBJECT)) continue;
      // st_name counts from the start of the string table, so the table's own file offset is
      // added. The length is bounded by the end of the file in case the NUL is missing.
      const std::size_t name = strings.sh_offset + symbol.st_name;
      if (name < file.size())
        names.insert(
            std::string(file.data() + name, strnlen(file.data() + name, file.size() - name)));
    }
  }
  return names;
}

TEST(ExportedSymbols, AreExactlyTheEntryPointsAndDialogProcedures) {
  const std::set<std::string> expected = {
      "LIBMAIN",
      "WEP",
      "RPXINITIALIZE",
      "RPXTERMINATE",
      "RPXGETVERSION",
      "RPXGETEXPORTFORMATS",
      "RPXINITEXPORTFORMAT",
      "RPXTERMEXPORTFORMAT",
      "RPXENCODEFORMATOPTIONS",
      "RPXDECODEFORMATOPTIONS",
      "RPXFREEFORMATOPTIONS",
      "RPXSTARTJOB",
      "RPXENDJOB",
      "RPXPROCESSRECORD",
      "RPXGETPAGEN",
      "RPXGETERRORTEXT",
      "CHARSEPOPTIONSDLGPROC",
      "FMTOPTIONSDLGPROC",
      "RPXSETDIALOGPRESENTER",
  };
  // Comparing whole sets makes a missing name fail as well as an extra one, so a new export needs
  // its line above.
  EXPECT_EQ(definedDynamicSymbols(pluginPath()), expected);
}

}  // namespace
}  // namespace sepfmt::test
