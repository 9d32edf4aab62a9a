#pragma once
// Unix-time conversions. Times are whole seconds since 1970-01-01 00:00:00 UTC; dates range
// over the years 1 to 9999, and a value outside that range throws std::out_of_range.
#include <cstdint>
#include <string>

namespace HelpLuaCommon {

class DateTimeUtility {
 public:
  // The moment in the device's local time, as "MM-dd HH:mm".
  static std::string ConvertToLocalTime(int64_t seconds);
  // Whole seconds from the moment until now; negative for a future moment; saturated to 32 bits.
  static int32_t PassedTime(int64_t seconds);
  // A local date and time as seconds since the epoch. Fields out of their ranges throw.
  static int64_t ConvertToUTCTime(int year, int month, int day, int hour, int minute, int second);

  static int64_t Now();  // the current Unix time in whole seconds
};

}  // namespace HelpLuaCommon
