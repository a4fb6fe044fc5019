// Replays the Office readers' seed corpus and findings; see fuzz/replay.h.
#include "fuzz/office_fuzz.h"
#include "fuzz/replay.h"

int main(int argc, char** argv) {
  return trevalo::fuzz::ReplayMain(argc, argv, trevalo::fuzz::OfficeOneInput);
}
