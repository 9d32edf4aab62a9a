/*
 * Converts between Unix seconds and the device's local calendar with the C library's time zone
 * rules, and measures elapsed time against the system clock. Both conversions check their input
 * before they touch a std::tm and throw on bad values, while PassedTime clamps its result instead.
 * No state is kept between calls.
 */
#include "client/util/DateTimeUtility.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace HelpLuaCommon {
namespace {

constexpr int64_t kMinSeconds = -62135596800;  // 0001-01-01 00:00:00
constexpr int64_t kMaxSeconds = 253402300799;  // 9999-12-31 23:59:59

void CheckRange(int64_t seconds) {
  if (seconds < kMinSeconds || seconds > kMaxSeconds)
    throw std::out_of_range("time " + std::to_string(seconds) + " is outside the years 1 to 9999");
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Month must already be 1 to 12, because it indexes the table directly.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

int64_t DateTimeUtility::Now() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string DateTimeUtility::ConvertToLocalTime(int64_t seconds) {
  CheckRange(seconds);
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) throw std::out_of_range("time " + std::to_string(seconds) + " has no local time");
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min);
  return text;
}

// A moment 3,000,000,000 seconds ago gives 2147483647 rather than wrapping to a negative number.
int32_t DateTimeUtility::PassedTime(int64_t seconds) {
  int64_t passed = Now() - seconds;
  if (passed > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (passed < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(passed);
}

int64_t DateTimeUtility::ConvertToUTCTime(int year, int month, int day, int hour, int minute, int second) {
  // The order matters: month is tested before DaysInMonth uses it. 29 February 2023 fails here,
  // since 29 > 28.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    throw std::out_of_range("not a valid date and time");
  std::tm local{};
  // std::tm counts years from 1900 and months from 0, so February 2024 is stored as 124 and 1.
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // let the time zone rules decide
  // -1 is both mktime's failure value and the true result for 1969-12-31 23:59:59 UTC, so errno,
  // cleared first, tells them apart.
  errno = 0;
  std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1) && errno != 0) throw std::out_of_range("the date has no local time");
  return static_cast<int64_t>(t);
}

}  // namespace HelpLuaCommon
