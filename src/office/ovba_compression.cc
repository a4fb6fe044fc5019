// The VBA storage's compression. The compressor uses hash chains limited to
// the current chunk, since a copy token can never reach into an earlier one.
#include "office/ovba_compression.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace trevalo::office {

namespace {

constexpr std::size_t kChunkData = 4096;       // bytes a chunk decompresses to
constexpr std::size_t kMaxChunkTokens = 4096;  // token bytes a size field can describe

// The number of offset bits of a copy token written when `d` bytes of the
// chunk are already out: the fewest that can reach back to the chunk start,
// at least 4 and (for chunks that decompress past 4096 bytes) at most 12.
inline unsigned OffsetBits(std::size_t d) {
  const unsigned bits = d <= 16 ? 4u : static_cast<unsigned>(std::bit_width(d - 1));
  return bits < 12 ? bits : 12u;
}

std::string Hex(unsigned v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v != 0);
  return "0x" + s;
}

[[noreturn]] void Damaged(const std::string& what, std::size_t offset, const std::string& problem) {
  throw OfficeError(what + ": compressed data damaged at offset " + std::to_string(offset) + ": " +
                    problem);
}

}  // namespace

std::string OvbaDecompress(std::string_view c, const std::string& what) {
  if (c.empty()) throw OfficeError(what + ": compressed data is empty (no signature byte)");
  const auto* in = reinterpret_cast<const unsigned char*>(c.data());
  if ((in[0] & 3) != 1) {
    throw OfficeError(what +
                      ": compressed data does not start with the signature byte 0x01 (found " +
                      Hex(in[0]) + ")");
  }
  std::string out;
  // Text comes back about three times as large; the buffer grows past that
  // as needed, and a large input does not reserve a huge buffer at once.
  out.resize(std::clamp<std::size_t>(c.size() * 3, kChunkData, std::size_t{64} << 20));
  std::size_t w = 0;
  auto room = [&](std::size_t n) {
    if (w + n > out.size()) out.resize(std::max(out.size() * 2, w + n));
  };
  std::size_t pos = 1;
  while (pos < c.size()) {
    if (c.size() - pos < 2) Damaged(what, pos, "a chunk header is cut off");
    const unsigned header = in[pos] | (in[pos + 1] << 8);
    const std::size_t chunk_size = (header & 0x0FFF) + 3;
    const std::size_t data = pos + 2;
    if ((header & 0x8000) == 0) {
      // A raw chunk is 4096 bytes whatever its size field says; only the
      // last one may be shorter, and then its size field must say so.
      const std::size_t left = c.size() - data;
      std::size_t n = kChunkData;
      if (left < kChunkData) {
        if (chunk_size - 2 != left) {
          Damaged(
              what, pos,
              "an uncompressed chunk needs 4096 bytes, only " + std::to_string(left) + " are left");
        }
        n = left;
      }
      room(n);
      std::memcpy(out.data() + w, in + data, n);
      w += n;
      pos = data + n;
      continue;
    }
    const std::size_t end = pos + chunk_size;
    if (end > c.size()) {
      Damaged(what, pos,
              "the chunk claims " + std::to_string(chunk_size) + " bytes, only " +
                  std::to_string(c.size() - pos) + " are left");
    }
    const std::size_t chunk_start = w;
    std::size_t p = data;
    while (p < end) {
      const unsigned flags = in[p++];
      for (int bit = 0; bit < 8 && p < end; ++bit) {
        if ((flags & (1u << bit)) == 0) {
          room(1);
          out[w++] = static_cast<char>(in[p++]);
          continue;
        }
        if (p + 1 >= end) Damaged(what, p, "a copy token is cut off by the end of its chunk");
        const unsigned token = in[p] | (in[p + 1] << 8);
        const std::size_t d = w - chunk_start;
        const unsigned bits = OffsetBits(d);
        const std::size_t length = (token & (0xFFFFu >> bits)) + 3;
        const std::size_t offset = (token >> (16 - bits)) + 1;
        if (offset > d) {
          Damaged(what, p,
                  "a copy token reaches " + std::to_string(offset) +
                      " bytes back, before the start of its chunk (" + std::to_string(d) +
                      " bytes in)");
        }
        p += 2;
        room(length);
        char* o = out.data();
        if (offset >= length) {
          std::memcpy(o + w, o + w - offset, length);
        } else {
          for (std::size_t k = 0; k < length; ++k) o[w + k] = o[w + k - offset];
        }
        w += length;
      }
    }
    pos = end;
  }
  out.resize(w);
  return out;
}

namespace {

// Finds matches inside one chunk: for every position already passed, the
// previous position whose next three bytes hash the same. Positions count
// from the chunk start plus one, so that zero means none; the table is
// cleared for every chunk, as a copy token never reaches into an earlier one.
class Matcher {
 public:
  static constexpr unsigned kHashBits = 13;
  // How many earlier positions are tried for one match. Runs of one byte
  // (indentation) are found on the first try, as the nearest position matches
  // the most; the limit only bounds the cost of text with many repeats of
  // the same three bytes.
  static constexpr int kMaxTries = 48;

  void Reset(const unsigned char* chunk) {
    chunk_ = chunk;
    head_.fill(0);
  }

  static unsigned Hash(const unsigned char* p) {
    const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  // Records chunk position `d`; three bytes must follow it in the chunk.
  void Insert(std::size_t d) {
    const unsigned h = Hash(chunk_ + d);
    prev_[d] = head_[h];
    head_[h] = static_cast<std::uint16_t>(d + 1);
  }

  // The longest match for chunk position `d` among earlier positions, at
  // most `max_len` long: its length (0 when under 3) and its distance back.
  std::size_t Find(std::size_t d, std::size_t max_len, std::size_t* distance) const {
    std::size_t best = 2;
    std::size_t cand = head_[Hash(chunk_ + d)];
    const unsigned char* cur = chunk_ + d;
    for (int tries = 0; tries < kMaxTries && cand != 0; ++tries) {
      const std::size_t c = cand - 1;
      const unsigned char* q = chunk_ + c;
      // Only a candidate that beats the best so far is worth comparing.
      if (q[best] == cur[best] && q[0] == cur[0] && q[1] == cur[1]) {
        std::size_t n = 2;
        while (n < max_len && q[n] == cur[n]) ++n;
        if (n > best) {
          best = n;
          *distance = d - c;
          if (n == max_len) break;
        }
      }
      cand = prev_[c];
    }
    return best >= 3 ? best : 0;
  }

 private:
  const unsigned char* chunk_ = nullptr;
  std::array<std::uint16_t, std::size_t{1} << kHashBits> head_{};
  std::array<std::uint16_t, kChunkData> prev_{};
};

// Writes one compressed chunk for the bytes from `start` on (at most 4096 of
// them) and returns how many it took: all of them unless the tokens would
// not fit the chunk's size field.
std::size_t CompressChunk(const unsigned char* chunk, std::size_t left, Matcher& m,
                          std::string& out) {
  const std::size_t n = std::min(kChunkData, left);
  m.Reset(chunk);
  // The chunk is built in place, header first, and appended whole.
  unsigned char buf[2 + kMaxChunkTokens];
  std::size_t w = 2;
  std::size_t d = 0;
  while (d < n) {
    // A full sequence (flag byte and eight copy tokens) takes 17 bytes;
    // close the chunk before one that might not fit.
    if (w - 2 + 17 > kMaxChunkTokens) break;
    const std::size_t flag_at = w++;
    unsigned flags = 0;
    for (int bit = 0; bit < 8 && d < n; ++bit) {
      std::size_t length = 0;
      std::size_t distance = 0;
      const unsigned bits = OffsetBits(d);
      if (d > 0 && d + 3 <= n) {
        const std::size_t max_len = std::min<std::size_t>((0xFFFFu >> bits) + 3, n - d);
        length = m.Find(d, max_len, &distance);
      }
      if (length == 0) {
        if (d + 3 <= n) m.Insert(d);
        buf[w++] = chunk[d];
        ++d;
        continue;
      }
      const unsigned token = static_cast<unsigned>(((distance - 1) << (16 - bits)) | (length - 3));
      buf[w++] = static_cast<unsigned char>(token & 0xFF);
      buf[w++] = static_cast<unsigned char>(token >> 8);
      flags |= 1u << bit;
      const std::size_t stop = std::min(d + length, n >= 2 ? n - 2 : 0);
      for (std::size_t k = d; k < stop; ++k) m.Insert(k);
      d += length;
    }
    buf[flag_at] = static_cast<unsigned char>(flags);
  }
  const unsigned header =
      0x8000u | 0x3000u | static_cast<unsigned>(w - 3);  // w includes the header
  buf[0] = static_cast<unsigned char>(header & 0xFF);
  buf[1] = static_cast<unsigned char>(header >> 8);
  out.append(reinterpret_cast<const char*>(buf), w);
  return d;
}

}  // namespace

std::string OvbaCompress(std::string_view data) {
  std::string out;
  out.reserve(data.size() / 2 + 64);
  out.push_back('\x01');
  const auto* base = reinterpret_cast<const unsigned char*>(data.data());
  Matcher m;
  std::size_t pos = 0;
  while (pos < data.size()) pos += CompressChunk(base + pos, data.size() - pos, m, out);
  return out;
}

}  // namespace trevalo::office
