// The Office documents made by Office that the tests read from the shared
// folder beside the checkout. A test that needs them fails in CI when they
// are missing; elsewhere it is skipped, saying why.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace trevalo::testing {

inline std::filesystem::path OfficeFixtures() {
  return std::filesystem::path(TREVALO_SOURCE_DIR) / ".." / "shared" / "fixtures" / "office";
}

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

inline std::string ReadBinary(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Skips the test (fails it in CI) when the fixtures are not there.
#define TREVALO_REQUIRE_OFFICE_FIXTURES()                                               \
  do {                                                                                  \
    if (!std::filesystem::is_directory(::trevalo::testing::OfficeFixtures())) {         \
      if (::trevalo::testing::InCi()) {                                                 \
        FAIL() << "the Office fixtures are missing: "                                   \
               << ::trevalo::testing::OfficeFixtures();                                 \
      }                                                                                 \
      GTEST_SKIP() << "the Office fixtures are not beside this checkout: "              \
                   << ::trevalo::testing::OfficeFixtures();                             \
    }                                                                                   \
  } while (0)

}  // namespace trevalo::testing
