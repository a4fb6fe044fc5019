// The one place the current time comes from. SOURCE_DATE_EPOCH (seconds since
// 1970, shown as local time under TZ) pins it for reproducible output.
#pragma once

#include <string>

namespace trevalo::clock {

struct LocalTime {
  int year, month, day, hour, minute, second;
};

LocalTime Now();

// "yyyymmdd"
std::string DateStamp(const LocalTime& t);
// "yyyy/mm/dd-hh:mm"
std::string DateTimeStamp(const LocalTime& t);

}  // namespace trevalo::clock
