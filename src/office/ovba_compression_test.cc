#include "office/ovba_compression.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing/vba_generator.h"

namespace trevalo::office {
namespace {

std::string Bytes(std::initializer_list<unsigned> v) {
  std::string s;
  for (unsigned b : v) s.push_back(static_cast<char>(b));
  return s;
}

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

std::string ModuleText(std::size_t at_least) {
  std::string s;
  for (std::uint64_t seed = 1; s.size() < at_least; ++seed) {
    s += testing::GenerateModuleFile(seed, "Module" + std::to_string(seed));
  }
  return s;
}

struct Chunk {
  bool compressed;
  unsigned signature;
  std::size_t size;          // header included
  std::size_t decompressed;  // bytes it gives back
};

// The chunks of a container, read by their headers.
std::vector<Chunk> Chunks(const std::string& container) {
  std::vector<Chunk> chunks;
  std::size_t pos = 1;
  while (pos + 2 <= container.size()) {
    const unsigned h = static_cast<unsigned char>(container[pos]) |
                       (static_cast<unsigned char>(container[pos + 1]) << 8);
    Chunk c{(h & 0x8000) != 0, (h >> 12) & 7, (h & 0xFFF) + 3u, 0};
    const std::size_t size = c.compressed ? c.size : 4098;
    c.decompressed = OvbaDecompress("\x01" + container.substr(pos, size), "chunk").size();
    chunks.push_back(c);
    pos += size;
  }
  EXPECT_EQ(pos, container.size()) << "container does not end with a whole chunk";
  return chunks;
}

// The examples published with the format: a text without repeats, a normal
// text and a run of one letter.
TEST(OvbaCompressionTest, PublishedExamples) {
  struct Case {
    std::string text;
    std::string compressed;
    bool same_bytes_from_compressor;
  };
  const Case cases[] = {
      {"abcdefghijklmnopqrstuv.", Bytes({0x01, 0x19, 0xB0, 0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66,
                                         0x67, 0x68, 0x00, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
                                         0x70, 0x00, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x2E}),
       true},
      // This one was made by a matcher that remembers fewer positions than
      // the longest-match rule; any correct decompressor reads it.
      {"#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa",
       Bytes({0x01, 0x2F, 0xB0, 0x00, 0x23, 0x61, 0x61, 0x61, 0x62, 0x63, 0x64, 0x65, 0x82,
              0x66, 0x00, 0x70, 0x61, 0x67, 0x68, 0x69, 0x6A, 0x01, 0x38, 0x08, 0x61, 0x6B,
              0x6C, 0x00, 0x20, 0x6D, 0x6E, 0x6F, 0x70, 0x06, 0x71, 0x02, 0x70, 0x04, 0x00,
              0x72, 0x73, 0x74, 0x75, 0x76, 0x10, 0x77, 0x78, 0x79, 0x7A, 0x00, 0x2C}),
       false},
      {std::string(73, 'a'), Bytes({0x01, 0x03, 0xB0, 0x02, 0x61, 0x45, 0x00}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OvbaDecompress(c.compressed, "example"), c.text);
    const std::string ours = OvbaCompress(c.text);
    if (c.same_bytes_from_compressor) {
      EXPECT_EQ(ours, c.compressed);
    }
    EXPECT_LE(ours.size(), c.compressed.size());
    EXPECT_EQ(OvbaDecompress(ours, "ours"), c.text);
  }
  EXPECT_EQ(OvbaCompress(""), "\x01");
  EXPECT_EQ(OvbaDecompress("\x01", "empty"), "");
}

// Every chunk written is a compressed one with the signature bits set and a
// size its field can hold; text fills every chunk but the last with 4096
// bytes, as readers expect.
TEST(OvbaCompressionTest, RoundTripsTextInFullCompressedChunks) {
  const std::string text = ModuleText(200000);
  for (std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{4095}, std::size_t{4096},
                        std::size_t{4097}, std::size_t{8192}, text.size()}) {
    SCOPED_TRACE(n);
    const std::string data = text.substr(0, n);
    const std::string packed = OvbaCompress(data);
    ASSERT_EQ(OvbaDecompress(packed, "text"), data);
    const std::vector<Chunk> chunks = Chunks(packed);
    ASSERT_EQ(chunks.size(), (n + 4095) / 4096);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      EXPECT_TRUE(chunks[i].compressed);
      EXPECT_EQ(chunks[i].signature, 3u);
      EXPECT_LE(chunks[i].size, 4098u);
      EXPECT_EQ(chunks[i].decompressed, i + 1 < chunks.size() ? 4096 : n - 4096 * i);
    }
    if (n == text.size()) {
      EXPECT_LT(packed.size(), n / 2);
    }
  }
}

// Bytes without repeats cannot fit 4096 of them in one compressed chunk; the
// compressor closes such chunks early instead of writing a raw chunk or
// padding, and everything comes back byte for byte.
TEST(OvbaCompressionTest, RoundTripsIncompressibleBytesWithoutRawChunks) {
  for (std::size_t n : {std::size_t{3640}, std::size_t{3641}, std::size_t{4095}, std::size_t{4096},
                        std::size_t{4097}, std::size_t{100000}}) {
    SCOPED_TRACE(n);
    const std::string data = RandomBytes(n, static_cast<unsigned>(n));
    const std::string packed = OvbaCompress(data);
    ASSERT_EQ(OvbaDecompress(packed, "random"), data);
    std::size_t total = 0;
    for (const Chunk& c : Chunks(packed)) {
      EXPECT_TRUE(c.compressed);
      EXPECT_LE(c.size, 4098u);
      EXPECT_LE(c.decompressed, 4096u);
      total += c.decompressed;
    }
    EXPECT_EQ(total, n);
  }
  // A mix: random stretches between runs and text, so that chunks close early
  // at many different points.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    std::string data;
    while (data.size() < 20000) {
      const std::size_t len = rng() % 3000;
      switch (rng() % 3) {
        case 0:
          data += RandomBytes(len, rng());
          break;
        case 1:
          data += std::string(len, static_cast<char>(rng()));
          break;
        default:
          data += ModuleText(len).substr(0, len);
      }
    }
    ASSERT_EQ(OvbaDecompress(OvbaCompress(data), "mix"), data) << "round " << round;
  }
}

TEST(OvbaCompressionTest, LongRunsUseTheLongestCopies) {
  // At 4096 bytes in, a copy token has 12 offset bits and carries at most 18
  // bytes; near the start it carries up to 4098.
  const std::string spaces(10000, ' ');
  const std::string packed = OvbaCompress(spaces);
  EXPECT_EQ(OvbaDecompress(packed, "spaces"), spaces);
  EXPECT_LT(packed.size(), 700u);
}

// What Office itself accepts: only the low bits of the signature byte and the
// compressed bit of a chunk header are looked at, raw chunks carry 4096
// bytes, and a last raw chunk may be shorter when its size says so.
TEST(OvbaCompressionTest, AcceptsWhatOfficeAccepts) {
  const std::string raw4096 = RandomBytes(4096, 1);
  struct Case {
    const char* name;
    std::string container;
    std::string text;
  };
  const Case cases[] = {
      {"signature byte 0x05", Bytes({0x05, 0x03, 0xB0, 0x02, 0x61, 0x45, 0x00}),
       std::string(73, 'a')},
      {"chunk signature bits clear", Bytes({0x01, 0x03, 0x80, 0x02, 0x61, 0x45, 0x00}),
       std::string(73, 'a')},
      {"raw chunk", Bytes({0x01, 0xFF, 0x3F}) + raw4096, raw4096},
      {"raw chunk with a wrong size field",
       Bytes({0x01, 0x00, 0x30}) + raw4096 + Bytes({0x03, 0xB0, 0x02, 0x61, 0x45, 0x00}),
       raw4096 + std::string(73, 'a')},
      {"short raw last chunk", Bytes({0x01, 0x02, 0x30, 0x61, 0x62, 0x63}), "abc"},
      {"short compressed chunk before another",
       Bytes({0x01, 0x01, 0xB0, 0x00, 0x78, 0x03, 0xB0, 0x02, 0x61, 0x45, 0x00}),
       "x" + std::string(73, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OvbaDecompress(c.container, "case"), c.text);
  }
}

TEST(OvbaCompressionTest, DamageGivesAnErrorSayingWhere) {
  struct Case {
    const char* name;
    std::string container;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", "Module1: compressed data is empty"},
      {"bad signature", Bytes({0x02, 0x01, 0xB0, 0x00, 0x61}), "signature byte 0x01 (found 0x2)"},
      {"header cut off", Bytes({0x01, 0x19}), "offset 1: a chunk header is cut off"},
      {"chunk past the end", Bytes({0x01, 0x19, 0xB0, 0x00, 0x61}),
       "offset 1: the chunk claims 28 bytes, only 4"},
      {"copy token at the chunk start", Bytes({0x01, 0x02, 0xB0, 0x01, 0x00, 0x00}),
       "reaches 1 bytes back, before the start of its chunk (0 bytes in)"},
      {"copy token too far back", Bytes({0x01, 0x03, 0xB0, 0x02, 0x61, 0x00, 0x10}),
       "offset 5: a copy token reaches 2 bytes back"},
      {"copy token cut off", Bytes({0x01, 0x01, 0xB0, 0x01, 0x05}), "a copy token is cut off"},
      {"raw chunk cut off", Bytes({0x01, 0xFF, 0x3F, 0x61, 0x62}), "only 2 are left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      OvbaDecompress(c.container, "Module1");
      ADD_FAILURE() << "no error";
    } catch (const OfficeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("Module1: ", 0), 0u) << e.what();
    }
  }
}

// Damaged copies of real containers: each gives text or an OfficeError.
TEST(OvbaCompressionTest, DamagedContainersNeverCrash) {
  const std::string packed = OvbaCompress(ModuleText(20000).substr(0, 20000));
  std::mt19937 rng(3);
  int errors = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bad = packed;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) bad[rng() % bad.size()] = static_cast<char>(rng());
    if (round % 3 == 0) bad.resize(rng() % bad.size());
    try {
      OvbaDecompress(bad, "damaged");
    } catch (const OfficeError&) {
      ++errors;
    }
  }
  EXPECT_GT(errors, 0);
}

}  // namespace
}  // namespace trevalo::office
