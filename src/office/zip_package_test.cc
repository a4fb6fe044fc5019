/*
 * Tests for ZipPackage and the package helpers, run on zip archives built in memory with libzip. A
 * signed workbook is built whose VBA project is reachable only through its relationships, and
 * FindProject must follow them from the package to the main part, then to the project and its
 * signature. Write must replace one part, drop another and keep every other part's bytes and
 * order. Further tests check target resolution, the text edits of .rels and [Content_Types].xml,
 * and that truncated, corrupted or oversized archives raise OfficeError naming the file.
 */
#include "office/zip_package.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "office/office_error.h"

namespace trevalo::office {
namespace {

// A zip archive made in memory from (name, bytes) pairs, deflated.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& parts) {
  // The archive is written into a growable buffer source; nothing touches the disk.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  // zip_close frees the source it was opened on; the extra reference keeps the finished archive
  // alive for reading back below.
  zip_source_keep(src);
  for (const auto& [name, data] : parts) {
    // With freep 0 libzip does not take the part bytes; the strings in `parts` outlive zip_close,
    // which is where they are read.
    zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
    zip_file_add(z, name.c_str(), s, 0);
  }
  zip_close(z);
  // After zip_close the buffer source holds the complete archive, read out in 4096-byte pieces.
  zip_source_open(src);
  std::string out;
  char buf[4096];
  zip_int64_t n;
  while ((n = zip_source_read(src, buf, sizeof buf)) > 0) out.append(buf, n);
  zip_source_close(src);
  zip_source_free(src);
  return out;
}

const std::string kRelsNs =
    "<?xml version=\"1.0\"?>\r\n<Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";

std::string Rel(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

const std::string kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const std::string kVba = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
const std::string kSignature =
    "http://schemas.microsoft.com/office/2006/relationships/vbaProjectSignature";

// A signed workbook whose project is not where Excel puts it: only the
// relationships lead to it.
std::vector<std::pair<std::string, std::string>> SignedPackage() {
  // The tests rely on this order: index 3 is the main part's .rels.
  return {
      {"[Content_Types].xml",
       "<Types><Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
       "<Override PartName=\"/book/sig/Signature.bin\" ContentType=\"x\"/>"
       "<Override PartName=\"/book/main.xml\" ContentType=\"y\"/></Types>"},
      {"_rels/.rels", kRelsNs + Rel("rId1", kOfficeDocument, "book/main.xml") + "</Relationships>"},
      {"book/main.xml", "<workbook/>"},
      {"book/_rels/main.xml.rels",
       kRelsNs + Rel("rId7", kVba, "code/project.bin") + "</Relationships>"},
      {"book/code/project.bin", std::string(3000, 'p')},
      {"book/code/_rels/project.bin.rels",
       kRelsNs + Rel("rId1", kSignature, "../sig/Signature.bin") + "</Relationships>"},
      {"book/sig/Signature.bin", "signature"},
  };
}

TEST(ZipPackage, FindsTheProjectThroughTheRelationships) {
  const ZipPackage p = ZipPackage::Parse(MakeZip(SignedPackage()), "book.xlsm");
  const PackageProject found = FindProject(p, "book.xlsm");
  // "code/project.bin" is resolved against the main part's folder "book/".
  EXPECT_EQ(found.part, "book/code/project.bin");
  EXPECT_EQ(found.rels_part, "book/code/_rels/project.bin.rels");
  ASSERT_EQ(found.signature_parts.size(), 1u);
  // "../sig/Signature.bin" from "book/code/" climbs one folder, giving "book/sig/".
  EXPECT_EQ(found.signature_parts[0], "book/sig/Signature.bin");
  EXPECT_EQ(p.Read(found.part), std::string(3000, 'p'));
}

TEST(ZipPackage, PackageWithoutProjectFindsNone) {
  auto parts = SignedPackage();
  // The main part now has no relationships, so no project is reached and `part` stays empty.
  parts[3].second = kRelsNs + "</Relationships>";
  const ZipPackage p = ZipPackage::Parse(MakeZip(parts), "book.xlsx");
  EXPECT_EQ(FindProject(p, "book.xlsx").part, "");
}

TEST(ZipPackage, WriteReplacesAndRemovesAndKeepsTheRest) {
  const ZipPackage p = ZipPackage::Parse(MakeZip(SignedPackage()), "book.xlsm");
  const std::string out =
      p.Write({{"book/code/project.bin", "new project"}}, {"book/sig/Signature.bin"});
  const ZipPackage q = ZipPackage::Parse(out, "new");
  EXPECT_EQ(q.Read("book/code/project.bin"), "new project");
  EXPECT_FALSE(q.Has("book/sig/Signature.bin"));
  std::vector<std::string> expected;
  for (const std::string& name : p.Parts()) {
    if (name == "book/sig/Signature.bin") continue;
    expected.push_back(name);
    // The replaced part's bytes are checked above; every other kept part must read back unchanged.
    if (name != "book/code/project.bin") {
      EXPECT_EQ(q.Read(name), p.Read(name)) << name;
    }
  }
  EXPECT_EQ(q.Parts(), expected);  // the order is kept
}

TEST(ZipPackage, ResolvesTargets) {
  const struct {
    const char* source;
    const char* target;
    const char* part;
  } cases[] = {
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"xl/workbook.xml", "vbaProject.bin", "xl/vbaProject.bin"},
      {"xl/workbook.xml", "/word/x.bin", "word/x.bin"},
      {"xl/vbaProject.bin", "../customUI/a.xml", "customUI/a.xml"},
      {"xl/workbook.xml", "./a/../b.bin", "xl/b.bin"},
  };
  // For example, "./a/../b.bin" from "xl/workbook.xml": the base is "xl/", "./" adds nothing and
  // "a/.." cancels out, giving "xl/b.bin"; a leading "/" starts at the package root instead.
  for (const auto& c : cases) EXPECT_EQ(ResolveTarget(c.source, c.target), c.part) << c.target;
  EXPECT_EQ(RelationshipsPartFor(""), "_rels/.rels");
  EXPECT_EQ(RelationshipsPartFor("xl/vbaProject.bin"), "xl/_rels/vbaProject.bin.rels");
}

TEST(ZipPackage, RemovesRelationshipsAndOverridesLeavingTheRestAsItWas) {
  // The entries mix double and single quotes, self-closing and separately closed elements, with a
  // CRLF between them.
  const std::string rels = kRelsNs + Rel("rId1", kSignature, "a.bin") + "\r\n" +
                           "<Relationship Id='rId2' Type='t' Target='b.bin'></Relationship>" +
                           Rel("rId3", "u", "c.bin") + "</Relationships>";
  // The CRLF that stood between rId1 and rId2 is kept: only the elements themselves are cut out.
  EXPECT_EQ(RemoveRelationships(rels, {"rId1", "rId2"}),
            kRelsNs + "\r\n" + Rel("rId3", "u", "c.bin") + "</Relationships>");
  EXPECT_EQ(ParseRelationships(RemoveRelationships(rels, {"rId3"})).size(), 2u);

  const std::string types =
      "<Types><Override PartName=\"/xl/vbaProjectSignature.bin\" ContentType=\"a\"/>"
      "<Override PartName=\"/xl/Workbook.xml\" ContentType=\"b\"/></Types>";
  // The name is given in lower case, so the override is matched without regard to case.
  EXPECT_EQ(RemoveContentTypeOverrides(types, {"xl/vbaprojectsignature.bin"}),
            "<Types><Override PartName=\"/xl/Workbook.xml\" ContentType=\"b\"/></Types>");
}

TEST(ZipPackage, DamagedArchivesAreClearErrors) {
  const std::string good = MakeZip(SignedPackage());
  // Cuts at zero bytes, at ten bytes, at half and at one byte short must all be refused by Parse.
  for (std::size_t n : {std::size_t{0}, std::size_t{10}, good.size() / 2, good.size() - 1}) {
    EXPECT_THROW(ZipPackage::Parse(good.substr(0, n), "cut.xlsm"), OfficeError) << n;
  }
  // A part whose checksum in the central directory does not match its data.
  std::string bad = good;
  // The last occurrence of the name lies in the central directory, which follows the local
  // entries; its CRC-32 is at offset 16 of that header.
  const std::size_t header = bad.rfind("PK\x01\x02", bad.rfind("book/code/project.bin"));
  ASSERT_NE(header, std::string::npos);
  bad[header + 16] ^= 0x55;
  // Parse still succeeds here; the mismatch shows only when the part is read.
  EXPECT_THROW(ZipPackage::Parse(bad, "bad.xlsm").Read("book/code/project.bin"), OfficeError);
  // A part whose stated size is far more than its compressed bytes can give.
  // Its uncompressed size grows by 0x10000000 in both of its headers.
  std::string bomb = good;
  const std::string name = "book/code/project.bin";
  const std::size_t central = bomb.rfind("PK\x01\x02", bomb.rfind(name));
  // The uncompressed size is at offset 24 and little-endian, so byte 3 is its high byte; 3000
  // (0xBB8) becomes 0x10000BB8.
  bomb[central + 24 + 3] = '\x10';
  // The first occurrence of the name is in the local header, whose uncompressed size is at offset
  // 22; both headers are changed so they still agree.
  const std::size_t local = bomb.rfind("PK\x03\x04", bomb.find(name));
  bomb[local + 22 + 3] = '\x10';
  try {
    ZipPackage::Parse(bomb, "bomb.xlsm").Read(name);
    // 0x10000000 bytes is 256 MB.
    FAIL() << "read a part that claims 256 MB";
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find("bomb.xlsm: part book/code/project.bin claims"),
              std::string::npos)
        << e.what();
  }
  const ZipPackage p = ZipPackage::Parse(good, "book.xlsm");
  try {
    p.Read("missing.bin");
    FAIL();
  } catch (const OfficeError& e) {
    // Errors begin with the name given to Parse, then state the missing part.
    EXPECT_NE(std::string(e.what()).find("book.xlsm: the package has no part missing.bin"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace trevalo::office
