/*
 * Tests the dir stream reader and writer against a stream built record by record, in the shortened
 * form a real project would have. The parsed project values and module fields are checked first.
 * Then come the byte-exact round trip through SerializeDir, the patch made by SetTextOffset, and
 * modules appended with AddDirModule and read back with their count. The last tests cover the
 * errors for cut streams, oversized records and a module with no offset record.
 */
#include "office/vba_dir.h"

#include <gtest/gtest.h>

#include "office/codepage.h"
#include "office/office_error.h"

namespace trevalo::office {
namespace {

std::string U16(unsigned v) { return std::string{char(v & 0xFF), char(v >> 8)}; }
std::string U32(unsigned v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                     char((v >> 24) & 0xFF)};
}
// A record whose size field matches its data; the version record is built by hand below because
// its size must not match.
std::string Rec(unsigned id, const std::string& data) {
  return U16(id) + U32(static_cast<unsigned>(data.size())) + data;
}

// A dir stream as Office writes it, cut down: project information with the
// version record that says 4 bytes and carries 6, a Mac-style reference name
// without its Unicode half, and two modules.
std::string SampleDir() {
  std::string s;
  s += Rec(0x0001, U32(3));                              // SYSKIND Win64
  s += Rec(0x004A, U32(2));                              // COMPATVERSION
  s += Rec(0x0002, U32(0x409));                          // LCID
  s += Rec(0x0014, U32(0x409));                          // LCIDINVOKE
  s += Rec(0x0003, U16(932));                            // CODEPAGE
  s += Rec(0x0004, "VBAProject");                        // NAME
  s += Rec(0x0005, "") + Rec(0x0040, "");                // DOCSTRING
  s += Rec(0x0006, "") + Rec(0x003D, "");                // HELPFILE
  s += Rec(0x0007, U32(0));                              // HELPCONTEXT
  s += Rec(0x0008, U32(0));                              // LIBFLAGS
  // The size field says 4 and six data bytes follow; ParseDir must take six, or the PROJECTMODULES
  // header and every later one would be read two bytes off.
  s += U16(0x0009) + U32(4) + U32(1) + U16(2);           // VERSION
  s += Rec(0x000C, "") + Rec(0x003C, "");                // CONSTANTS
  s += Rec(0x0016, "stdole");                            // REFERENCENAME, no Unicode half
  s += Rec(0x000D, std::string(20, 'r'));                // REFERENCEREGISTERED
  s += Rec(0x000F, U16(2));                              // PROJECTMODULES
  s += Rec(0x0013, U16(0xFFFF));                         // PROJECTCOOKIE
  // Each tuple gives a module's name, text offset and type record id (0x21 procedural, 0x22 not),
  // so the two modules differ in every parsed field.
  for (const auto& [name, offset, id] :
       {std::tuple<std::string, unsigned, unsigned>{"Module1", 1234, 0x21},
        {"Sheet1", 777, 0x22}}) {
    s += Rec(0x0019, name) + Rec(0x0047, Utf8ToUtf16Le(name));
    s += Rec(0x001A, name) + Rec(0x0032, Utf8ToUtf16Le(name));
    s += Rec(0x001C, "") + Rec(0x0048, "");
    s += Rec(0x0031, U32(offset));
    s += Rec(0x001E, U32(0)) + Rec(0x002C, U16(0xFFFF));
    s += Rec(id, "") + Rec(0x002B, "");
  }
  s += Rec(0x0010, "");
  return s;
}

TEST(VbaDir, ReadsProjectAndModules) {
  const DirStream d = ParseDir(SampleDir(), "t");
  EXPECT_EQ(d.codepage, 932);
  EXPECT_EQ(d.syskind, 3);
  ASSERT_EQ(d.modules.size(), 2u);
  EXPECT_EQ(d.modules[0].name, "Module1");
  EXPECT_EQ(Utf16LeToUtf8(d.modules[1].stream_name_unicode), "Sheet1");
  EXPECT_EQ(d.modules[0].text_offset, 1234u);
  EXPECT_EQ(d.modules[1].text_offset, 777u);
  EXPECT_TRUE(d.modules[0].procedural);
  EXPECT_FALSE(d.modules[1].procedural);
}

TEST(VbaDir, WritesBackByteForByteAndChangesOnlyTheOffset) {
  const std::string original = SampleDir();
  DirStream d = ParseDir(original, "t");
  // Unknown records and the oversized version record must come back untouched for the output to
  // equal the input.
  EXPECT_EQ(SerializeDir(d), original);
  SetTextOffset(d, 1, 0);
  const std::string changed = SerializeDir(d);
  ASSERT_EQ(changed.size(), original.size());
  int differing = 0;
  for (std::size_t i = 0; i < original.size(); ++i) differing += original[i] != changed[i];
  EXPECT_EQ(differing, 2);  // 777 = 0x0309: its two low bytes become 0
  EXPECT_EQ(ParseDir(changed, "t").modules[1].text_offset, 0u);
}

TEST(VbaDir, AddedModuleReadsBackWithTheCount) {
  DirStream d = ParseDir(SampleDir(), "t");
  // Added in this order, the new modules read back as indexes 2 and 3, after the two in the
  // sample.
  AddDirModule(d, "Class1", Utf8ToUtf16Le("Class1"), false);
  AddDirModule(d, "Module2", Utf8ToUtf16Le("Module2"), true);
  const DirStream again = ParseDir(SerializeDir(d), "t");
  ASSERT_EQ(again.modules.size(), 4u);
  EXPECT_EQ(again.modules[2].name, "Class1");
  EXPECT_FALSE(again.modules[2].procedural);
  EXPECT_EQ(again.modules[3].name, "Module2");
  EXPECT_EQ(again.modules[3].text_offset, 0u);
  // Bytes 6 onward of the count record are its data, which SerializeDir patched from 2 to the four
  // modules now listed.
  const std::string count = again.records[again.count_record].bytes.substr(6);
  EXPECT_EQ(count, U16(4));
}

// Every cut of a valid stream is reported, never read past its end.
TEST(VbaDir, EveryTruncationIsAClearError) {
  const std::string full = SampleDir();
  // Each proper prefix must throw: n = 0 and a cut between records leave no terminator, while a
  // cut inside a header or inside a record's data fails the size checks.
  for (std::size_t n = 0; n < full.size(); ++n) {
    EXPECT_THROW(ParseDir(full.substr(0, n), "book.xlsm: VBA/dir"), OfficeError) << n;
  }
}

TEST(VbaDir, RecordPastTheEndNamesItsOffset) {
  // The first record takes 6 + 4 = 10 bytes, so the second header, which claims 0x7FFFFFF0 bytes,
  // begins at offset 10.
  std::string s = Rec(0x0001, U32(1)) + U16(0x0003) + U32(0x7FFFFFF0) + U16(1252);
  try {
    ParseDir(s, "book.xlsm: VBA/dir");
    FAIL();
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find("book.xlsm: VBA/dir"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("0x0003 at offset 10"), std::string::npos) << e.what();
  }
}

TEST(VbaDir, ModuleWithoutOffsetIsRefused) {
  // A module with a stream name and an end record but no 0x0031 record, so its offset record stays
  // unset and ParseDir refuses it.
  std::string s = Rec(0x000F, U16(1)) + Rec(0x0019, "M") + Rec(0x001A, "M") + Rec(0x0021, "") +
                  Rec(0x002B, "") + Rec(0x0010, "");
  EXPECT_THROW(ParseDir(s, "t"), OfficeError);
}

}  // namespace
}  // namespace trevalo::office
