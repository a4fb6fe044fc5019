// `trevalo list`, `export`, `compact`, `import`, `close-all`: one menu
// command on a project folder.
#pragma once

#include <string>
#include <vector>

namespace trevalo::cli {

struct ProjectOptions {
  std::string settings;
  std::string project;
  std::string at;                   // COMPONENT or COMPONENT:LINE ("" = first component, line 1)
  std::string kind;                 // list: components|properties|procedures|variables
  std::string scope = "procedure";  // list: procedure|module|project
  std::vector<std::string> files;   // import: the files chosen in the dialog
  std::string to;                   // export --to: the folder to write into ("" = the dated one)
};

int RunList(const ProjectOptions& o);
int RunExport(const ProjectOptions& o);
int RunCompact(const ProjectOptions& o);
int RunImport(const ProjectOptions& o);
int RunCloseAll(const ProjectOptions& o);

}  // namespace trevalo::cli
