// The compression used inside the VBA storage of Office documents: the `dir`
// stream and the source text of every module are stored this way.
//
// A container is the byte 0x01 followed by chunks. Each chunk starts with a
// little-endian 16-bit header: bits 0-11 are the chunk's size including the
// header minus 3 (so a chunk is at most 4098 bytes), bits 12-14 hold 0b011,
// bit 15 is set for a compressed chunk. A compressed chunk is a series of
// flag bytes, each followed by up to eight tokens: a literal byte (flag bit 0)
// or a 16-bit copy token (flag bit 1) that repeats earlier bytes of the same
// chunk. A raw chunk holds 4096 bytes as they are.
#pragma once

#include <string>
#include <string_view>

#include "office/office_error.h"

namespace trevalo::office {

// Decompresses a whole container. It accepts what Office accepts: only the
// low two bits of the first byte are checked (they must read 1), only bit 15
// of a chunk header (compressed or raw) is looked at, a raw chunk is taken as
// 4096 bytes whatever its size field says (a shorter one only as the last
// chunk, when its size field says exactly what is left), and a chunk may
// decompress to more or fewer than 4096 bytes. Throws OfficeError naming
// `what` and the offset when the container is cut short (a chunk or a copy
// token past its end) or a copy token reaches before the start of its chunk.
std::string OvbaDecompress(std::string_view container, const std::string& what);

// Compresses `data` chunk by chunk (4096 bytes each), taking greedily the
// longest earlier match of three bytes or more within the chunk. It writes
// compressed chunks only, never a raw chunk: Office is reported to drop
// modules stored with raw chunks, and a raw last chunk would have to be
// padded with zeros that then come back as text.
//
// A compressed chunk can carry at most 4096 bytes of tokens (its size field
// has 12 bits). Text always fits; data without repeats does not: 4096
// literals need 4608 bytes with their flag bytes. When the tokens of a chunk
// would pass that limit, the chunk is closed early, before the token
// sequence that could overflow it, and the next chunk starts with the
// following byte. Such a chunk decompresses to fewer than 4096 bytes, which
// every decompressor that appends each chunk's output after the previous
// one (the documented method, and ours) reads back exactly; nothing is
// padded, so decompressing always gives back `data` byte for byte.
std::string OvbaCompress(std::string_view data);

}  // namespace trevalo::office
