/*
 * Converts between Unix seconds and broken-down times, and writes the local date text. Both
 * directions go through one worker each, Fill and MakeTime64, whose flag picks the zone rules or
 * UTC. Fill leaves its answer in a record per thread, so a second conversion overwrites the first;
 * copy the record to keep it.
 */
#include "foundation/time_utils.h"

#include <cstdio>
#include <cstring>

namespace {

thread_local struct tm t_record;

int DaysInMonth(int year, int month0) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 2000 gives 29 for February, 1900 gives 28. month0 indexes the table unchecked, so callers
    // must test it for 0 to 11 first.
    return month0 == 1 && leap ? 29 : kDays[month0];
}

struct tm* Fill(const int64_t* time, bool local) {
    int64_t now = time ? *time : GetUnixTime64(nullptr);
    time_t t = static_cast<time_t>(now);
    struct tm result;
    bool ok;
    if (local) {
        tzset();  // localtime_r need not look at a changed TZ by itself
        ok = localtime_r(&t, &result) != nullptr;
    } else {
        ok = gmtime_r(&t, &result) != nullptr;
    }
    // A failed conversion answers an all-zero record, never null; its day 0 makes
    // IsValidTimeRecord reject it.
    if (!ok) std::memset(&result, 0, sizeof result);
    t_record = result;
    return &t_record;
}

}  // namespace

int64_t GetUnixTime64(int64_t* out) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    int64_t now = ts.tv_sec;
    if (out) *out = now;
    return now;
}

struct tm* LocalTimeOf(const int64_t* time) { return Fill(time, true); }

struct tm* GmTimeOf(const int64_t* time) { return Fill(time, false); }

bool IsValidTimeRecord(const struct tm& r) {
    int year = r.tm_year + 1900;
    if (year < 1601 || year > 30827 || r.tm_mon < 0 || r.tm_mon > 11) return false;
    if (r.tm_mday < 1 || r.tm_mday > DaysInMonth(year, r.tm_mon)) return false;
    return r.tm_hour >= 0 && r.tm_hour <= 23 && r.tm_min >= 0 && r.tm_min <= 59 && r.tm_sec >= 0 && r.tm_sec <= 59;
}

int64_t MakeTime64(const struct tm* record, bool local) {
    // Checked first because timegm and mktime would roll 31 April over to 1 May instead of
    // refusing it.
    if (!record || !IsValidTimeRecord(*record)) return -1;
    struct tm copy = *record;
    if (!local) return static_cast<int64_t>(timegm(&copy));
    tzset();
    copy.tm_isdst = -1;  // let the zone rules of that date decide
    return static_cast<int64_t>(mktime(&copy));
}

int64_t MakeTimeUtc64(const struct tm* record) { return MakeTime64(record, false); }

void FormatDateTimeText(__tnstrW& out, int64_t time) {
    struct tm* t = LocalTimeOf(&time);
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday,
                  t->tm_hour, t->tm_min, t->tm_sec);
    out = __tnstrW(text, true);
}
