// The one exception type for failing editor calls. Commands do not catch it;
// the host catches at the top of each click and reports.
#pragma once

#include <stdexcept>
#include <string>

namespace trevalo {

class EditorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace trevalo
