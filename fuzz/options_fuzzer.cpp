// Options from outside: blocks and records handed to RPXINITEXPORTFORMAT for
// any format id, or the answers of a host's dialog presenter, then encode,
// decode and free, with one heap request refused where the bytes say.
//
// Promises checked: creation answers 0, 2 (only when the refused request
// came in that call), 5 (only for a block whose size begins an extended part
// it does not cover) or 6 (only when the presenter pressed Cancel); a failed
// creation leaves no instance and the file types untouched; an encoded block
// has the layout of its format; an instance made from that block, or from the
// decoded record, encodes to the same bytes; nothing is left on the heap.
//
// Bytes: format choice, options source, refused request, parent window, then
// the source's own bytes (the presenter's answers, read as the dialogs come;
// block bytes; record fields and separator text; or direct calls of the
// dialog procedures, after which the dialogs run without a presenter).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "fuzz_check.h"
#include "heap_fault.h"
#include "platform/heap.h"
#include "sepfmt/rpx.h"

namespace sepfmt::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t ChosenFormatIds[] = {RPX_FORMAT_CSV, RPX_FORMAT_TSV, RPX_FORMAT_CHR, 7};
constexpr std::uint32_t FormatChoices = 5;  // the four above, or any 32-bit id
// A host keeps a block of any length; the plug-in reads at most the fixed
// part and a separator of 16 characters from it, and an extended part only
// within the block's size, so shorter blocks are padded with zeros to this
// length, or to the length their size word says, as the host's buffer
// would hold them.
constexpr std::size_t HostBlockBuffer = RPX_CHARSEP_BLOCK_FIXED + RPX_SEPARATOR_MAX;
// The longest block an instance encodes: a separator and a quote of 16
// characters with the tail.
constexpr std::size_t LongestBlock = HostBlockBuffer + RPX_CHARSEP_TAIL_FIXED + RPX_SEPARATOR_MAX;
constexpr std::uint16_t KnownExtensions =
    RPX_OPTION_STANDARD_QUOTING | RPX_OPTION_FORMULA_GUARD | RPX_OPTION_LF_LINE_ENDS;
constexpr std::uint8_t HeapFaultRange = 16;
constexpr int MaxDialogRuns = 8;
constexpr std::uint16_t EditTextLimit = RPX_SEPARATOR_MAX;
constexpr std::int16_t SeparatorFieldId = 1000;
constexpr std::int16_t QuoteFieldId = 1001;
constexpr std::int16_t SameNumberFormatsBoxId = 101;
constexpr std::int16_t SameDateFormatsBoxId = 102;
constexpr std::int16_t DialogNotShown = -1;

ReportDescription emptyReport{sizeof(ReportDescription), {}, 0, {}, 0, 0, nullptr};

bool isCommaTab(std::uint32_t formatId) {
  return formatId == RPX_FORMAT_CSV || formatId == RPX_FORMAT_TSV;
}

// The options an instance ends up with, as the dialogs leave them.
struct ExpectedOptions {
  std::string separator = ",";
  std::string quote = "\"";
  std::uint16_t sameNumberFormats = 0;
  std::uint16_t sameDateFormats = 0;
};

// A presenter that edits and answers as the fuzz bytes say and keeps what
// the instance should hold after each OK.
struct ScriptedUser {
  ByteReader *in = nullptr;
  int runs = 0;
  bool cancelled = false;
  ExpectedOptions expected;

  static std::int16_t present(void *context, RpxDialogView *view) {
    return static_cast<ScriptedUser *>(context)->answer(*view);
  }

  std::int16_t answer(RpxDialogView &view) {
    FUZZ_REQUIRE(view.size == sizeof view && view.templateName != nullptr);
    FUZZ_REQUIRE(view.controlCount == 0 || view.controls != nullptr);
    if (++runs > MaxDialogRuns) return DialogNotShown;
    const bool charSep = std::strcmp(view.templateName, "CharSepOptions") == 0;
    FUZZ_REQUIRE(charSep || std::strcmp(view.templateName, "FmtOptDlg") == 0);
    for (std::uint16_t i = 0; i < view.controlCount; ++i) edit(view.controls[i]);

    const std::uint32_t choice = in->below(8);
    std::int16_t pressed = choice < 4 ? RPX_IDOK : (choice < 6 ? RPX_IDCANCEL : DialogNotShown);
    if (choice == 7) pressed = static_cast<std::int16_t>(in->u16());
    if (pressed == RPX_IDCANCEL) cancelled = true;
    if (pressed == RPX_IDOK) keep(view, charSep);
    if (in->below(4) == 0) scribble(view);
    return pressed;
  }

  // The view's pointers, counts and positions are the module's and are not
  // read back: a host that overwrites them changes nothing.
  static void scribble(RpxDialogView &view) {
    for (std::uint16_t i = 0; i < view.controlCount; ++i) {
      view.controls[i].id = -7;
      view.controls[i].type = 0xFFFF;
      view.controls[i].limit = 0;
      view.controls[i].text = nullptr;
      view.controls[i].textCapacity = 0xFFFF;
    }
    view.caption = nullptr;
    view.controls = nullptr;
    view.controlCount = 0xFFFF;
  }

  void edit(RpxDialogControl &control) {
    FUZZ_REQUIRE(control.text != nullptr && control.textCapacity > 0);
    FUZZ_REQUIRE(std::strlen(control.text) < control.textCapacity);
    if (control.type == RPX_CONTROL_EDIT) {
      FUZZ_REQUIRE(control.limit == EditTextLimit);
      const std::uint32_t typing = in->below(8);
      if (typing == 0) return;
      if (typing == 7) {
        // A host that fills the whole buffer and leaves out the NUL.
        std::memset(control.text, 'w', control.textCapacity);
        return;
      }
      // Within the buffer, with its NUL, as a host must write.
      const std::string typed = in->bytes(in->below(40));
      const std::size_t length = std::min<std::size_t>(typed.size(), control.textCapacity - 1);
      std::memcpy(control.text, typed.data(), length);
      control.text[length] = '\0';
    } else if (control.type == RPX_CONTROL_CHECK_BOX) {
      FUZZ_REQUIRE(control.checked <= 1);
      control.checked = in->u16();
    }
  }

  // What OK hands the instance: the edit texts cut to their limit, the
  // check boxes as ticked or clear.
  void keep(const RpxDialogView &view, bool charSep) {
    for (std::uint16_t i = 0; i < view.controlCount; ++i) {
      const RpxDialogControl &control = view.controls[i];
      const std::string text(
          control.text,
          strnlen(control.text, std::min<std::size_t>(EditTextLimit, control.textCapacity - 1)));
      if (charSep && control.id == SeparatorFieldId) expected.separator = text;
      if (charSep && control.id == QuoteFieldId) expected.quote = text;
      if (!charSep && control.id == SameNumberFormatsBoxId) {
        expected.sameNumberFormats = control.checked != 0 ? 1 : 0;
      }
      if (!charSep && control.id == SameDateFormatsBoxId) {
        expected.sameDateFormats = control.checked != 0 ? 1 : 0;
      }
    }
  }
};

struct Created {
  std::uint16_t status;
  RpxInstance *instance;
  bool heapRefused;  // the refused request came during the creation
};

std::uint16_t wordAt(const std::uint8_t *bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

Created create(std::uint32_t formatId, const void *options, HeapFault &heap, bool dialogs,
               const ScriptedUser *user) {
  RpxInstance *instance = reinterpret_cast<RpxInstance *>(&emptyReport);
  const FileTypeList untouched{};
  const FileTypeList *fileTypes = &untouched;
  heap.beginCall();
  const std::uint16_t status =
      RPXINITEXPORTFORMAT(0x4711, &emptyReport, formatId, options, &instance, &fileTypes);
  if (status != StatusOk) {
    FUZZ_REQUIRE(instance == nullptr && fileTypes == &untouched);
    if (status == StatusCancelled) {
      FUZZ_REQUIRE(dialogs && user->cancelled);
    } else if (status != StatusNullPointer) {
      // 5: standard quoting asked for with a dialect no reader could take back.
      FUZZ_REQUIRE(status == StatusNoMemory && heap.metDuringCall());
    }
    return {status, nullptr, heap.metDuringCall()};
  }
  FUZZ_REQUIRE(instance != nullptr && fileTypes != nullptr && fileTypes->count == 1);
  const char *extension = formatId == RPX_FORMAT_CSV   ? "csv"
                          : formatId == RPX_FORMAT_TSV ? "tsv"
                                                       : "chr";
  FUZZ_REQUIRE(std::strcmp(fileTypes->items[0]->extension, extension) == 0);
  // A refused request inside a dialog only means the dialog was not shown.
  FUZZ_REQUIRE(dialogs || !heap.metDuringCall());
  FUZZ_REQUIRE(!dialogs || !user->cancelled);
  return {status, instance, heap.metDuringCall()};
}

// The encoded block's bytes, checked against the layout of its format; none
// when the heap refused the block.
std::optional<Bytes> encode(RpxInstance *instance, std::uint32_t formatId, HeapFault &heap) {
  const void *block = nullptr;
  std::uint16_t size = 0;
  heap.beginCall();
  const std::uint16_t status = RPXENCODEFORMATOPTIONS(instance, &block, &size);
  if (status != StatusOk) {
    FUZZ_REQUIRE(status == StatusNoMemory && heap.metDuringCall() && !isCommaTab(formatId));
    return std::nullopt;
  }
  FUZZ_REQUIRE(block != nullptr);
  if (showingRuns()) {
    std::fprintf(stderr, "encoded %u bytes:", size);
    for (std::uint16_t i = 0; i < size; ++i) {
      std::fprintf(stderr, " %02x", static_cast<const std::uint8_t *>(block)[i]);
    }
    std::fprintf(stderr, "\n");
  }
  const Bytes bytes(static_cast<const std::uint8_t *>(block),
                    static_cast<const std::uint8_t *>(block) + size);
  const std::uint16_t sizeWord = wordAt(bytes.data(), 0);
  if (isCommaTab(formatId)) {
    // 6 bytes, or 8 with known extension bits, never none.
    FUZZ_REQUIRE(sizeWord == size);
    FUZZ_REQUIRE(size == sizeof(CommaTabOptionBlock) ||
                 size == sizeof(CommaTabExtendedOptionBlock));
    if (size == sizeof(CommaTabExtendedOptionBlock)) {
      const std::uint16_t extensions = wordAt(bytes.data(), 6);
      FUZZ_REQUIRE(extensions != 0 && (extensions & ~KnownExtensions) == 0);
    }
    return bytes;
  }
  FUZZ_REQUIRE(size >= RPX_CHARSEP_BLOCK_FIXED && size <= LongestBlock);
  FUZZ_REQUIRE(sizeWord == (size | PackedFlag));
  const char *separator = reinterpret_cast<const char *>(bytes.data()) + 7;
  const std::size_t plainSize = RPX_CHARSEP_BLOCK_FIXED + strnlen(separator, size - 7);
  FUZZ_REQUIRE(plainSize <= HostBlockBuffer && plainSize <= size);
  if (plainSize < size) {
    // The tail: known bits, the whole quote (its first character also in
    // quoteChar), and a reason to be there.
    const std::uint16_t extensions = wordAt(bytes.data(), plainSize);
    const std::size_t quoteLength = bytes[plainSize + 2];
    FUZZ_REQUIRE((extensions & ~KnownExtensions) == 0);
    FUZZ_REQUIRE(quoteLength <= RPX_SEPARATOR_MAX);
    FUZZ_REQUIRE(size == plainSize + RPX_CHARSEP_TAIL_FIXED + quoteLength);
    FUZZ_REQUIRE(extensions != 0 || quoteLength > 1);
    FUZZ_REQUIRE(bytes[6] == (quoteLength == 0 ? 0 : bytes[plainSize + 3]));
  }
  return bytes;
}

void requireSameOptions(const Bytes &encoded, const ExpectedOptions &expected,
                        std::uint32_t formatId) {
  auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(encoded[at] | (encoded[at + 1] << 8));
  };
  FUZZ_REQUIRE(word(2) == expected.sameNumberFormats);
  FUZZ_REQUIRE(word(4) == expected.sameDateFormats);
  if (isCommaTab(formatId)) return;
  const std::string separator(reinterpret_cast<const char *>(encoded.data()) + 7);
  FUZZ_REQUIRE(separator == expected.separator);
  FUZZ_REQUIRE(static_cast<char>(encoded[6]) ==
               (expected.quote.empty() ? '\0' : expected.quote[0]));
  // The dialogs leave the bits clear; a quote of several characters travels whole.
  const std::size_t tail = RPX_CHARSEP_BLOCK_FIXED + separator.size();
  if (encoded.size() == tail) {
    FUZZ_REQUIRE(expected.quote.size() <= 1);
    return;
  }
  FUZZ_REQUIRE(wordAt(encoded.data(), tail) == 0);
  FUZZ_REQUIRE(std::string(reinterpret_cast<const char *>(encoded.data()) + tail + 3,
                           encoded[tail + 2]) == expected.quote);
}

std::uint32_t chooseFormatId(ByteReader &in) {
  const std::uint32_t choice = in.below(FormatChoices);
  return choice < 4 ? ChosenFormatIds[choice] : in.u32();
}

}  // namespace
}  // namespace sepfmt::fuzz

using namespace sepfmt::fuzz;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // No profile: no language module, the plug-in's own texts.
  setenv("SEPFMT_PROFILE", "/nonexistent/sepfmt-fuzz/win.ini", 1);
  FUZZ_REQUIRE(RPXINITIALIZE(0) == StatusOk);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ByteReader in(data, size);
  const std::uint32_t formatId = chooseFormatId(in);
  const std::uint32_t source = in.below(4);
  const std::uint8_t heapByte = in.u8();
  const std::uint32_t refused = heapByte < HeapFaultRange ? heapByte : 0;
  in.u16();  // the parent window is only handed to the dialogs

  Bytes options;
  std::string recordSeparator;
  std::string recordQuote;
  ScriptedUser user;
  user.in = &in;
  const bool dialogs = source == 0 || source == 3;
  if (source == 1) {
    options.assign(HostBlockBuffer, 0);
    const std::string block = in.bytes(in.below(64));
    if (block.size() > options.size()) options.resize(block.size());
    std::memcpy(options.data(), block.data(), block.size());
    // A character-separated block carries PackedFlag: without it, it is a
    // record, whose bytes at offset 7 are a pointer.
    if (!isCommaTab(formatId)) options[1] |= 0x80;
    // The host's buffer holds as many bytes as the block says it has.
    const std::size_t declared = wordAt(options.data(), 0) & ~PackedFlag;
    if (declared > options.size()) options.resize(declared, 0);
  } else if (source == 2) {
    // A record: the fixed part, PackedFlag clear, and a pointer to its text;
    // in the extended form also the bits and a pointer to the whole quote.
    options.assign(std::max(HostBlockBuffer, sizeof(CharSepExtendedOptionRecord)), 0);
    const std::string fixed = in.bytes(7);
    std::memcpy(options.data(), fixed.data(), fixed.size());
    options[1] &= 0x7F;
    const bool nullText = in.below(4) == 0;
    recordSeparator = in.bytes(in.below(40));
    const char *text = nullText ? nullptr : recordSeparator.c_str();
    std::memcpy(options.data() + offsetof(CharSepOptionRecord, separator), &text, sizeof text);
    if (in.flag()) {
      const std::uint16_t recordSize = sizeof(CharSepExtendedOptionRecord);
      const std::uint16_t extensions = in.u16();
      std::memcpy(options.data(), &recordSize, sizeof recordSize);
      std::memcpy(options.data() + offsetof(CharSepExtendedOptionRecord, extensions), &extensions,
                  sizeof extensions);
      recordQuote = in.bytes(in.below(40));
      const char *quote = in.below(4) == 0 ? nullptr : recordQuote.c_str();
      std::memcpy(options.data() + offsetof(CharSepExtendedOptionRecord, quote), &quote,
                  sizeof quote);
    }
  } else if (source == 3) {
    // A host that calls the exported dialog procedures itself, with handles
    // of no dialog: they find no dialog and change nothing.
    for (std::uint32_t call = in.below(8); call > 0; --call) {
      const auto dialog = static_cast<std::uintptr_t>(in.u32());
      const std::uint16_t message = in.below(2) == 0 ? RPX_WM_INITDIALOG : RPX_WM_COMMAND;
      const std::uint16_t wParam = in.u16();
      const auto lParam = static_cast<std::intptr_t>(in.u32());
      (void)(in.flag() ? CHARSEPOPTIONSDLGPROC(dialog, message, wParam, lParam)
                       : FMTOPTIONSDLGPROC(dialog, message, wParam, lParam));
    }
  } else {
    RPXSETDIALOGPRESENTER(&ScriptedUser::present, &user);
  }

  const std::uint32_t before = sepfmt::platform::heapLiveBlocks();
  HeapFault heap;
  heap.arm(refused);
  const Created made =
      create(formatId, options.empty() ? nullptr : options.data(), heap, dialogs, &user);
  RPXSETDIALOGPRESENTER(nullptr, nullptr);
  if (showingRuns()) std::fprintf(stderr, "created: %u\n", made.status);
  std::vector<RpxInstance *> instances;
  if (made.instance != nullptr) instances.push_back(made.instance);

  if (made.instance != nullptr) {
    const std::optional<Bytes> encoded = encode(made.instance, formatId, heap);
    // With dialogs, the options are what the user left in them, unless a
    // dialog could not be built.
    if (encoded && dialogs && !made.heapRefused) {
      requireSameOptions(*encoded, user.expected, formatId);
    }
    if (encoded) {
      // A copy of exactly the block's bytes, as a host keeps it.
      const Bytes kept = *encoded;
      const Created replayed = create(formatId, kept.data(), heap, false, nullptr);
      // The block of an instance that was made is taken again.
      FUZZ_REQUIRE(replayed.status != StatusNullPointer);
      if (replayed.instance != nullptr) {
        instances.push_back(replayed.instance);
        const std::optional<Bytes> again = encode(replayed.instance, formatId, heap);
        FUZZ_REQUIRE(!again || *again == *encoded);
      }

      void *record = nullptr;
      heap.beginCall();
      const std::uint16_t decoded = RPXDECODEFORMATOPTIONS(made.instance, &record);
      FUZZ_REQUIRE(decoded == StatusOk || (decoded == StatusNoMemory && heap.metDuringCall()));
      if (decoded == StatusOk) {
        const Created fromRecord = create(formatId, record, heap, false, nullptr);
        if (fromRecord.instance != nullptr) {
          instances.push_back(fromRecord.instance);
          const std::optional<Bytes> again = encode(fromRecord.instance, formatId, heap);
          FUZZ_REQUIRE(!again || *again == *encoded);
        }
        // Records of every character-separated instance go back as format 2.
        FUZZ_REQUIRE(RPXFREEFORMATOPTIONS(isCommaTab(formatId) ? formatId : RPX_FORMAT_CHR,
                                          record) == StatusOk);
      }
    }
  }

  heap.disarm();
  for (RpxInstance *instance : instances) RPXTERMEXPORTFORMAT(instance, 0);
  FUZZ_REQUIRE(sepfmt::platform::heapLiveBlocks() == before);
  return 0;
}
