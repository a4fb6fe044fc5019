// A small reader of JSON text for tests that read recorded data: objects,
// arrays, strings (with their escapes), numbers, true, false and null.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trevalo::testing {

struct Json {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::map<std::string, Json> object;

  // The member `key` of an object; throws when there is none.
  const Json& operator[](const std::string& key) const {
    auto it = object.find(key);
    if (kind != kObject || it == object.end()) throw std::runtime_error("no member " + key);
    return it->second;
  }
  bool Has(const std::string& key) const { return kind == kObject && object.count(key) > 0; }
};

// Throws std::runtime_error naming the byte offset of the first fault.
Json ParseJson(std::string_view text);

}  // namespace trevalo::testing
