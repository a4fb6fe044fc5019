#include "office/ppt_project.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "office/office_error.h"

namespace trevalo::office {
namespace {

std::string Deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size,
           reinterpret_cast<const Bytef*>(data.data()), data.size());
  out.resize(size);
  return out;
}

std::string U32(unsigned v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                     char((v >> 24) & 0xFF)};
}

std::string Record(unsigned ver_instance, unsigned type, const std::string& body) {
  return std::string{char(ver_instance & 0xFF), char(ver_instance >> 8), char(type & 0xFF),
                     char(type >> 8)} +
         U32(static_cast<unsigned>(body.size())) + body;
}

TEST(PptProject, InflatesWithAndWithoutTheEndMarker) {
  const std::string text(5000, 'v');
  const std::string packed = Deflate(text);
  EXPECT_EQ(InflateStated(packed, text.size(), "t"), text);
  // Office may leave out the end of the zlib stream once the data is whole:
  // the last bytes (the checksum) are cut here.
  EXPECT_EQ(InflateStated(packed.substr(0, packed.size() - 4), text.size(), "t"), text);
  EXPECT_THROW(InflateStated(packed.substr(0, packed.size() / 2), text.size(), "t"), OfficeError);
  EXPECT_THROW(InflateStated(packed, text.size() + 1, "t"), OfficeError);
  EXPECT_THROW(InflateStated("not zlib at all", 10, "t"), OfficeError);
}

TEST(PptProject, DamagedRecordsAreClearErrorsAndOthersArePassedOver) {
  // An embedded storage that is not a compound file is not the project.
  const std::string other = Record(0x0010, 0x1011, U32(4) + Deflate("abcd"));
  const std::string stream = Record(0x000F, 0x03E8, other) + Record(0x0000, 0x0FF5, "12345678");
  EXPECT_FALSE(FindPowerPointProject(stream, "p").has_value());
  // A record longer than its container.
  std::string cut = stream;
  cut[4] = '\x7F';
  try {
    FindPowerPointProject(cut, "deck.ppt: PowerPoint Document");
    FAIL();
  } catch (const OfficeError& e) {
    EXPECT_NE(std::string(e.what()).find("record 0x03E8 at offset 0 runs past"), std::string::npos)
        << e.what();
  }
  // Containers nested without end.
  std::string deep = "";
  for (int i = 0; i < 40; ++i) deep = Record(0x000F, 0x03E8, deep);
  EXPECT_THROW(FindPowerPointProject(deep, "p"), OfficeError);
}

}  // namespace
}  // namespace trevalo::office
