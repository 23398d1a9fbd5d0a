// Conversions between 64-bit Unix times (seconds since 1970-01-01 UTC) and
// broken-down times, and the program's date text.
//
// The broken-down record is the C library's struct tm: second, minute, hour,
// day of month, month (0 = January), year - 1900, weekday (0 = Sunday), day
// of year (0 = 1 January), daylight-saving flag. LocalTimeOf and GmTimeOf
// fill a record of the calling thread and answer it; it stays valid until
// that thread's next conversion.
//
// Local time follows the zone rules in force on the date converted (not the
// offset of today), and the daylight-saving flag is set from them. A change
// of TZ in the environment takes effect at the next conversion.
#pragma once

#include <cstdint>
#include <ctime>

#include "foundation/strings.h"

// The current time; also stored through `out` when not null.
int64_t GetUnixTime64(int64_t* out);
// Broken-down local or UTC time of *time (null: now).
struct tm* LocalTimeOf(const int64_t* time);
struct tm* GmTimeOf(const int64_t* time);
// True when the record names a real date and time (years 1601 to 30827,
// seconds 0-59), the range the stored time formats allow.
bool IsValidTimeRecord(const struct tm& record);
// The Unix time of a broken-down time read as local time (local true) or as
// UTC; -1 when the record is not valid. Weekday, day of year and the
// daylight flag of the record are not read.
int64_t MakeTime64(const struct tm* record, bool local);
int64_t MakeTimeUtc64(const struct tm* record);
// "%04d/%02d/%02d %02d:%02d:%02d" in local time.
void FormatDateTimeText(__tnstrW& out, int64_t time);
