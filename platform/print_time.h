// The moment a print carries in its date and time variables: now, in local
// time, or for reproducible output the moment SOURCE_DATE_EPOCH names.
#pragma once

#include <cstdint>

namespace platform {

// SOURCE_DATE_EPOCH, when set and not empty, is whole seconds since
// 1 January 1970 UTC and gives that moment in UTC, so that the output does
// not depend on the time zone either; else the local time now. Throws
// EConvertError naming the variable when it holds anything else (a sign,
// a fraction, a year past 9999).
double PrintDateTime();

// The date-time number of a moment given in seconds since 1970 (UTC calendar).
double UnixSecondsToDateTime(int64_t seconds);

}  // namespace platform
