// The current time, or the time pinned by SOURCE_DATE_EPOCH, as local time.
#include "platform/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/env.h"

namespace trevalo::clock {

namespace {

// SOURCE_DATE_EPOCH when it holds a whole number of seconds (digits only, as
// reproducible builds define it), else the current time.
std::time_t NowSeconds() {
  const std::optional<std::string> value = env::Get("SOURCE_DATE_EPOCH");
  const char* v = value ? value->c_str() : nullptr;
  if (v && *v) {
    bool digits = true;
    for (const char* p = v; *p; ++p) digits = digits && *p >= '0' && *p <= '9';
    errno = 0;
    char* end = nullptr;
    const long long n = digits ? std::strtoll(v, &end, 10) : 0;
    if (digits && errno == 0 && *end == '\0') return static_cast<std::time_t>(n);
  }
  return std::time(nullptr);
}

}  // namespace

LocalTime Now() {
  const std::time_t t = NowSeconds();
  std::tm tm{};
#ifdef _WIN32
  // The C library reads TZ (when set) afresh here; else the system's zone.
  ::_tzset();
  if (::localtime_s(&tm, &t) != 0) ::gmtime_s(&tm, &t);
#else
  // localtime_r need not look at TZ again once read; ask it to.
  ::tzset();
  if (::localtime_r(&t, &tm) == nullptr) ::gmtime_r(&t, &tm);
#endif
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string DateStamp(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
  return buf;
}

std::string DateTimeStamp(const LocalTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d-%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute);
  return buf;
}

}  // namespace trevalo::clock
