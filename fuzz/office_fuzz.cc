// One fuzz input through the compound file reader and writer and the VBA
// storage's compression.
#include "fuzz/office_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "office/cfb.h"
#include "office/ovba_compression.h"

namespace trevalo::fuzz {

namespace {

using office::CompoundFile;
using office::OfficeError;

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "FAULT: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

// Every path in the file, depth first; every name must lead back to its
// entry.
void Walk(const CompoundFile& cf, const std::string& path, std::vector<std::string>* out) {
  for (const std::string& name : cf.Children(path)) {
    const std::string p = Join(path, name);
    if (!cf.Exists(p)) Fault("entry '" + p + "' listed but not found");
    out->push_back(p);
    if (cf.IsStorage(p)) Walk(cf, p, out);
  }
}

// Compression must give back every input, in compressed chunks of a size
// their header can state.
void CheckCompression(std::string_view data) {
  const std::string packed = office::OvbaCompress(data);
  std::size_t pos = 1;
  while (pos < packed.size()) {
    if (pos + 2 > packed.size()) Fault("compressed data ends inside a chunk header");
    const unsigned h = static_cast<unsigned char>(packed[pos]) |
                       (static_cast<unsigned char>(packed[pos + 1]) << 8);
    if ((h & 0xF000) != 0xB000) Fault("a chunk header without the compressed bit and signature");
    pos += (h & 0x0FFF) + 3;
  }
  if (pos != packed.size()) Fault("compressed data does not end with a whole chunk");
  try {
    if (office::OvbaDecompress(packed, "fuzz") != data) Fault("compression did not round trip");
  } catch (const OfficeError& e) {
    Fault(std::string("our own compressed data was refused: ") + e.what());
  }
}

void TryDecompress(std::string_view data) {
  try {
    office::OvbaDecompress(data, "fuzz");
  } catch (const OfficeError&) {
  }
}

void ExpectSame(const CompoundFile& a, const CompoundFile& b, const std::vector<std::string>& paths,
                const char* when) {
  std::vector<std::string> other;
  Walk(b, "", &other);
  if (other != paths) Fault(std::string("entries differ ") + when);
  for (const std::string& p : paths) {
    if (a.IsStream(p) != b.IsStream(p) || !(a.Info(p) == b.Info(p)))
      Fault("entry '" + p + "' differs " + when);
    if (a.IsStream(p) && a.ReadStream(p) != b.ReadStream(p))
      Fault("stream '" + p + "' differs " + when);
  }
}

void CheckCompoundFile(std::string_view bytes) {
  CompoundFile cf = CompoundFile::Create(3, "fuzz");
  try {
    cf = CompoundFile::Parse(bytes, "fuzz");
  } catch (const OfficeError&) {
    return;
  }
  std::vector<std::string> paths;
  Walk(cf, "", &paths);
  std::string first_stream;
  for (const std::string& p : paths) {
    if (!cf.IsStream(p)) continue;
    if (first_stream.empty()) first_stream = p;
    TryDecompress(cf.ReadStream(p));
  }
  // Written again, the file reads back the same, and writes the same bytes.
  std::string written;
  try {
    written = cf.Serialize();
    const CompoundFile back = CompoundFile::Parse(written, "rewritten");
    ExpectSame(cf, back, paths, "after a rewrite");
    if (back.Serialize() != written) Fault("a second rewrite gives other bytes");
  } catch (const OfficeError& e) {
    Fault(std::string("a rewritten file was refused: ") + e.what());
  }
  // Changed: a stream grown past the mini stream cutoff, one shrunk, a
  // storage added, the first entry removed.
  try {
    CompoundFile changed = cf;
    if (!first_stream.empty()) {
      const std::string old = cf.ReadStream(first_stream);
      changed.WriteStream(first_stream,
                          old.size() < 4096 ? old + std::string(4100, 'x') : old.substr(0, 10));
    }
    if (!cf.Exists("Added")) {
      changed.AddStorage("Added");
      changed.WriteStream("Added/Stream", std::string(bytes.substr(0, 5000)));
    }
    if (!paths.empty()) changed.Remove(paths.front());
    const CompoundFile back = CompoundFile::Parse(changed.Serialize(), "changed");
    std::vector<std::string> changed_paths;
    Walk(changed, "", &changed_paths);
    ExpectSame(changed, back, changed_paths, "after a change");
  } catch (const OfficeError& e) {
    Fault(std::string("a changed file failed: ") + e.what());
  }
}

}  // namespace

int OfficeOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckCompoundFile(bytes);
  TryDecompress(bytes);
  CheckCompression(bytes);
  return 0;
}

}  // namespace trevalo::fuzz
