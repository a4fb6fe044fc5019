/*
 * Adapts RunProgram's argument vector, folder and input to ProcessOptions, runs it through
 * RunProcess and copies the result into a ProgramResult. A program that never started is reported
 * through the error text only.
 */
#include "testing/run_program.h"

#include "testing/process.h"

namespace trevalo::testing {

ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& cwd,
                         const std::string& scratch, const std::string& input,
                         const std::map<std::string, std::optional<std::string>>& env) {
  ProcessOptions o;
  // at(0) throws std::out_of_range on an empty argument list rather than running nothing.
  o.program = args.at(0);
  o.args.assign(args.begin() + 1, args.end());
  o.work_dir = cwd;
  o.scratch_dir = scratch;
  // Always set, so the default "" gives an empty standard input instead of the null device.
  o.input = input;
  o.env = env;
  const ProcessResult p = RunProcess(o);
  ProgramResult r;
  // Status stays -1 and out stays empty; only err names the program.
  if (!p.started) {
    r.err = "cannot start " + args[0];
    return r;
  }
  r.status = p.status;
  r.out = p.out;
  r.err = p.err;
  return r;
}

}  // namespace trevalo::testing
