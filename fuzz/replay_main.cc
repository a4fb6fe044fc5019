// Replays the formatter's seed corpus and findings; see fuzz/replay.h.
#include "fuzz/format_fuzz.h"
#include "fuzz/replay.h"

int main(int argc, char** argv) {
  return trevalo::fuzz::ReplayMain(argc, argv, trevalo::fuzz::FormatOneInput);
}
