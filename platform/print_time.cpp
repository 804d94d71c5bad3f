/*
 * Turns a moment into the date-time number, which counts days from 30 December 1899 with the time
 * of day as its fraction. PrintDateTime takes SOURCE_DATE_EPOCH first and passes it through
 * UnixSecondsToDateTime. Otherwise it encodes the local clock with EncodeDate and EncodeTime from
 * the regional code.
 */
#include "platform/print_time.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/errors.h"
#include "platform/regional.h"

namespace platform {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr double kUnixEpochDay = 25569;  // 1 January 1970
constexpr int64_t kLastSecond = 253402300799;  // 31 December 9999 23:59:59

}  // namespace

double UnixSecondsToDateTime(int64_t seconds) {
  // Example: 90061 seconds gives days 1 and rest 3661, that is 1:01:01, so the result is 25570
  // plus 3661/86400.
  const int64_t days = seconds / kSecondsPerDay, rest = seconds % kSecondsPerDay;
  return kUnixEpochDay + static_cast<double>(days) +
         EncodeTime(static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                    static_cast<int>(rest % 60), 0);
}

double PrintDateTime() {
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  if (fixed && *fixed) {
    int64_t seconds = -1;
    const char* end = fixed + std::strlen(fixed);
    const auto [stop, ec] = std::from_chars(fixed, end, seconds);
    // from_chars accepts a leading '-' for a signed type, so the sign is refused by hand.
    // kLastSecond keeps the year within what EncodeDate accepts.
    if (ec != std::errc() || stop != end || *fixed == '-' || seconds > kLastSecond)
      throw EConvertError("SOURCE_DATE_EPOCH='" + std::string(fixed) +
                          "' is not a whole number of seconds since 1970 up to the year 9999");
    return UnixSecondsToDateTime(seconds);
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // When EncodeDate refuses the local year, only the time of day is left.
  return (date ? *date : 0) + EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
}

}  // namespace platform
