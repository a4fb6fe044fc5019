// The VBA project inside a compound file: its modules read from the `dir`,
// `PROJECT` and module streams, and changed or added modules written back
// with the compiled caches invalidated, as Office then compiles from source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "office/vba_dir.h"

namespace trevalo::office {

class CompoundFile;

enum class ModuleKind { kStandard, kClass, kDocument, kForm };

// A module as the rest of the system sees it.
struct ModuleRecord {
  std::string name;      // UTF-8
  ModuleKind kind = ModuleKind::kStandard;
  std::string source;    // the module text in the project's code page
  std::string designer;  // a form's designer text (its VBFrame stream), "" otherwise
};

class VbaProject {
 public:
  // Reads the project whose storage is `root` in `file` ("" = the file's
  // root). `what` names the document in errors. Throws OfficeError.
  static VbaProject Read(const CompoundFile& file, const std::string& root,
                         const std::string& what);

  // The project's name (its PROJECT stream's Name line; "VBAProject" when none).
  const std::string& name() const { return name_; }
  int codepage() const { return dir_.codepage; }
  int syskind() const { return dir_.syskind; }
  const std::vector<ModuleRecord>& modules() const { return modules_; }

  // Gives module `index` new source bytes (in the code page).
  void SetSource(std::size_t index, std::string source);
  // Adds a standard or class module; a taken name gets "1" appended until it
  // is free. Returns the name given. Throws OfficeError for other kinds or a
  // name the code page cannot hold.
  std::string AddModule(const std::string& name, ModuleKind kind, std::string source);

  // True when a module's source differs from what was read, or one was added.
  bool changed() const;

  // Writes the changes into `file`: changed and new modules as compressed
  // source at text offset 0, the dir stream with their offsets, the
  // `_VBA_PROJECT` version set to "no cache" and the `__SRP_` streams
  // removed; for new modules their PROJECT lines and PROJECTwm names.
  void WriteTo(CompoundFile& file) const;

 private:
  std::string Path(const std::string& name) const;
  std::string what_;
  std::string root_;
  std::string name_ = "VBAProject";
  DirStream dir_;
  std::vector<ModuleRecord> modules_;
  std::vector<std::string> original_;      // sources as read
  std::vector<std::string> stream_paths_;  // the module streams' paths
};

// True when the compound file holds a digital signature of the project
// (the \x05DigitalSignature streams, at the file's or the project's root).
bool HasSignatureStreams(const CompoundFile& file, const std::string& root);
// Removes those streams.
void RemoveSignatureStreams(CompoundFile& file, const std::string& root);

}  // namespace trevalo::office
