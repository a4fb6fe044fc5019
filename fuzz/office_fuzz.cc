// One fuzz input through the compound file reader and writer, the VBA
// storage's compression, the dir stream, the zip package and the VBA project
// of a document.
#include "fuzz/office_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "office/cfb.h"
#include "office/office_document.h"
#include "office/ovba_compression.h"
#include "office/vba_dir.h"
#include "office/zip_package.h"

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

// A dir stream that reads is written back as read, and reads again with one
// more module once one is added.
void CheckDirStream(std::string_view bytes) {
  office::DirStream dir;
  try {
    dir = office::ParseDir(bytes, "fuzz");
  } catch (const OfficeError&) {
    return;
  }
  const std::string written = office::SerializeDir(dir);
  try {
    office::DirStream back = office::ParseDir(written, "rewritten");
    if (back.modules.size() != dir.modules.size()) Fault("a rewritten dir stream lost modules");
    if (office::SerializeDir(back) != written) Fault("a dir stream does not rewrite the same");
    office::AddDirModule(back, "Added", std::string("A\0d\0d\0", 6), true);
    office::SetTextOffset(back, 0, 0);
    const office::DirStream added = office::ParseDir(office::SerializeDir(back), "added");
    if (added.modules.size() != dir.modules.size() + 1) Fault("an added module was not read back");
  } catch (const OfficeError& e) {
    Fault(std::string("a rewritten dir stream was refused: ") + e.what());
  }
}

// The bytes as a zip package: every part read, the project found.
void CheckZip(std::string_view bytes) {
  try {
    const office::ZipPackage zip = office::ZipPackage::Parse(std::string(bytes), "fuzz");
    for (const std::string& part : zip.Parts()) {
      try {
        zip.Read(part);
      } catch (const OfficeError&) {
      }
    }
    office::FindProject(zip, "fuzz");
  } catch (const OfficeError&) {
  }
}

// The bytes as a document: when its project reads, every module changed (and
// one added) and the document written must read back with the new text.
void CheckProject(std::string_view bytes) {
  std::optional<office::OfficeDocument> doc;
  try {
    doc.emplace(office::OfficeDocument::Open(std::string(bytes), "fuzz"));
  } catch (const OfficeError&) {
    return;
  }
  auto& project = doc->project();
  for (std::size_t i = 0; i < project.modules().size(); ++i) {
    project.SetSource(i, project.modules()[i].source + "' fuzz\r\n");
  }
  try {
    project.AddModule("Added", office::ModuleKind::kStandard, "Attribute VB_Name = \"Added\"\r\n");
  } catch (const OfficeError&) {
    // A code page the converter does not know cannot name a new module.
  }
  std::string written;
  try {
    written = doc->Save(true);
  } catch (const OfficeError&) {
    // A project whose streams read can still be unwritable (a stream name
    // the format does not allow); that is refused, never a crash.
    return;
  }
  try {
    const office::OfficeDocument back = office::OfficeDocument::Open(written, "written");
    if (back.project().modules().size() != project.modules().size())
      Fault("a written document has another number of modules");
    for (std::size_t i = 0; i < project.modules().size(); ++i) {
      if (back.project().modules()[i].source != project.modules()[i].source)
        Fault("a written module does not read back");
    }
  } catch (const OfficeError& e) {
    Fault(std::string("a written document was refused: ") + e.what());
  }
}

}  // namespace

int OfficeOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckCompoundFile(bytes);
  TryDecompress(bytes);
  CheckCompression(bytes);
  CheckDirStream(bytes);
  try {
    CheckDirStream(office::OvbaDecompress(bytes, "fuzz"));
  } catch (const OfficeError&) {
  }
  CheckZip(bytes);
  CheckProject(bytes);
  return 0;
}

}  // namespace trevalo::fuzz
