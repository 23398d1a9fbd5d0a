/*
 * Checks the time helpers against known instants: seconds become calendar records and return,
 * records become text, and UTC stamps are written and read back. All tests but the clock's share a
 * fixture that can select a zone through TZ and puts the old value back, because that variable
 * belongs to the whole process. Record builds the calendar inputs, and Fmt runs the narrow
 * formatter and checks its count.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "foundation/test_folder.h"
#include "foundation/time_format.h"
#include "foundation/time_utils.h"

namespace {

// Sets TZ for one test and restores it afterwards.
class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the value, since a later setenv may invalidate the pointer getenv returned. had_
        // keeps an unset TZ apart from an empty one.
        if (const char* tz = getenv("TZ")) saved_ = tz, had_ = true;
        SetTimeFormatLocale("C.UTF-8");
    }
    void TearDown() override {
        if (had_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    static void Zone(const char* tz) {
        // The C library keeps the zone it has parsed, so setenv alone is not enough; tzset makes
        // it read TZ again.
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

// Fills only date and time: tm_wday, tm_yday and tm_isdst stay 0, so tests that format them set
// them by hand. Nothing is normalised; month 13 is stored as 12 and month 0 as -1.
struct tm Record(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

TEST_F(ZoneTest, LocalTimeOfEpochInUtc) {
    Zone("UTC");
    int64_t zero = 0;
    struct tm* t = LocalTimeOf(&zero);
    EXPECT_EQ(t->tm_year, 70);
    EXPECT_EQ(t->tm_mon, 0);
    EXPECT_EQ(t->tm_mday, 1);
    EXPECT_EQ(t->tm_hour + t->tm_min + t->tm_sec, 0);
    EXPECT_EQ(t->tm_wday, 4);
    EXPECT_EQ(t->tm_yday, 0);
    EXPECT_EQ(t->tm_isdst, 0);
}

TEST_F(ZoneTest, LocalTimeUsesTheRulesOfThatDate) {
    Zone("Europe/Berlin");
    struct Case { int64_t utc; int hour; int isdst; const char* text; };
    // Noon UTC in winter and in summer: one hour and two hours ahead,
    // whatever the offset of today is.
    for (const Case& c : {Case{1705320000, 13, 0, "2024/01/15 13:00:00"},
                          Case{1719835200, 14, 1, "2024/07/01 14:00:00"}}) {
        struct tm* t = LocalTimeOf(&c.utc);
        EXPECT_EQ(t->tm_hour, c.hour);
        EXPECT_EQ(t->tm_isdst, c.isdst);
        __tnstrW text;
        FormatDateTimeText(text, c.utc);
        EXPECT_EQ(U8(text), c.text);
        struct tm local = *LocalTimeOf(&c.utc);
        EXPECT_EQ(MakeTime64(&local, true), c.utc);
    }
    struct tm summer = Record(2024, 7, 1, 14, 0, 0);
    // Record left tm_isdst at 0, yet summer time is expected: 14:00 in Berlin is 12:00 UTC. Taken
    // as standard time it would be 13:00 UTC, 3600 seconds more.
    EXPECT_EQ(MakeTime64(&summer, true), 1719835200);
    // UTC conversions do not care about the zone.
    EXPECT_EQ(MakeTimeUtc64(&summer), 1719842400);
    int64_t noon = 1719835200;
    EXPECT_EQ(GmTimeOf(&noon)->tm_hour, 12);
}

TEST_F(ZoneTest, InvalidRecordsGiveMinusOne) {
    Zone("UTC");
    // Each record has one field out of range, including second 60 and 29 February in a common
    // year. mktime would carry such values into the next field; here they are refused.
    for (struct tm t : {Record(2024, 13, 1, 0, 0, 0), Record(2023, 2, 29, 0, 0, 0), Record(2024, 1, 32, 0, 0, 0),
                        Record(2024, 1, 1, 24, 0, 0), Record(2024, 1, 1, 0, 60, 0), Record(2024, 1, 1, 0, 0, 60),
                        Record(1600, 12, 31, 0, 0, 0), Record(2024, 0, 1, 0, 0, 0)}) {
        EXPECT_EQ(MakeTimeUtc64(&t), -1) << t.tm_year << "-" << t.tm_mon << "-" << t.tm_mday;
    }
    struct tm leap = Record(2024, 2, 29, 0, 0, 0);
    EXPECT_EQ(MakeTimeUtc64(&leap), 1709164800);
}

std::string Fmt(const char* format, const struct tm& t) {
    char buffer[128];
    int n = FormatTimeA(buffer, sizeof buffer, format, &t);
    // The count excludes the NUL and must match the text, so an expected text has to fit in 127
    // bytes.
    EXPECT_EQ(n, static_cast<int>(std::string(buffer).size())) << format;
    return buffer;
}

struct FormatCase { const char* format; const char* text; };

// WithParamInterface adds the parameter without a second Test base, which TestWithParam would
// bring in beside ZoneTest.
class TimeFormatA : public ZoneTest, public ::testing::WithParamInterface<FormatCase> {};

// Tuesday 2024-03-05 07:09:08, day 64 of the year.
TEST_P(TimeFormatA, Conversions) {
    struct tm t = Record(2024, 3, 5, 7, 9, 8);
    t.tm_wday = 2;
    t.tm_yday = 64;
    EXPECT_EQ(Fmt(GetParam().format, t), GetParam().text);
}

// '#' drops leading zeros, and '+' takes the next character as padding, so "%+*m" gives "*3". %U
// is (64 + 7 - 2) / 7 = 9, with weeks starting on Sunday; %W counts from Monday: (64 + 7 - 1) / 7
// = 10. A format that ends inside a conversion adds nothing.
INSTANTIATE_TEST_SUITE_P(Table, TimeFormatA, ::testing::Values(
    FormatCase{"%Y%m%d%H%M", "202403050709"},
    FormatCase{"%#Y/%#m/%#d", "2024/3/5"},
    FormatCase{"%#H:%M", "7:09"},
    FormatCase{"%+ d|%+*m", " 5|*3"},
    FormatCase{"%j %#j %C %y %I %S %w", "065 65 20 24 07 08 2"},
    FormatCase{"%U %W", "09 10"},
    FormatCase{"%a %A %b %h %B %p", "Tue Tuesday Mar Mar March AM"},
    FormatCase{"%x|%D|%X|%c", "03/05/24|03/05/24|07:09:08|03/05/24 07:09:08"},
    FormatCase{"%g", "A.D."},
    FormatCase{"100%% %q %+-q", "100% 00 --"},
    FormatCase{"end%", "end"},
    FormatCase{"end%#", "end"},
    FormatCase{"end%+", "end"}));

TEST_F(ZoneTest, TimeFormatEdges) {
    struct tm jan5 = Record(2024, 1, 5, 0, 0, 0);
    jan5.tm_yday = 4;
    EXPECT_EQ(Fmt("%j %#j %I", jan5), "005 5 12");
    // A Sunday on 1 January already opens week 1 for %U but is still week 0 for %W.
    struct tm sunday = Record(2023, 1, 1, 13, 0, 0);
    sunday.tm_wday = 0;
    EXPECT_EQ(Fmt("%U %W %I %p", sunday), "01 00 01 PM");

    // A cut output answers 0 and still ends with a NUL.
    char small[5];
    // Five bytes hold "2024" and the NUL; the month no longer fits. Seven bytes are just enough
    // for both fields.
    EXPECT_EQ(FormatTimeA(small, sizeof small, "%Y%m", &jan5), 0);
    EXPECT_STREQ(small, "2024");
    char exact[7];
    EXPECT_EQ(FormatTimeA(exact, sizeof exact, "%Y%m", &jan5), 6);
    EXPECT_EQ(FormatTimeA(exact, 0, "%Y", &jan5), 0);
    // A multi-byte character is never cut in half.
    char cut[6];
    // "ab", one three-byte character and the NUL fill the six bytes, so the second character is
    // dropped whole.
    EXPECT_EQ(FormatTimeA(cut, sizeof cut, "ab\xE6\x97\xA5\xE6\x97\xA5", &jan5), 0);
    EXPECT_STREQ(cut, "ab\xE6\x97\xA5");
}

TEST_F(ZoneTest, TimeZoneNamesFollowTheDaylightFlag) {
    Zone("Europe/Berlin");
    int64_t winter = 1705320000, summer = 1719835200;
    EXPECT_EQ(U8(FormatTime(u"%H %Z", &winter)), "13 CET");
    EXPECT_EQ(U8(FormatTime(u"%H %Z", &summer)), "14 CEST");
    EXPECT_EQ(U8(FormatTime(u"%Y\u5E74%#m\u6708", &summer)), "2024\u5E747\u6708");
    Zone("UTC");
    EXPECT_EQ(U8(FormatTime(u"%H %Z", &summer)), "12 UTC");
}

TEST_F(ZoneTest, FormatTimeKeepsAtMost79Characters) {
    Zone("UTC");
    int64_t t = 0;
    std::u16string long_format(100, u'x');
    // Unlike FormatTimeA, which answers 0 for a cut text, this one returns the part that fits.
    EXPECT_EQ(FormatTime(long_format.c_str(), &t).Length(), 79u);
}

TEST_F(ZoneTest, StampsAreUtcAndReadBack) {
    for (const char* tz : {"UTC", "Europe/Berlin"}) {
        Zone(tz);
        // Time 0 is written as a plain "0", not as a 1970 date, so the first real stamp is second
        // 1.
        EXPECT_EQ(U8(FormatTimeStamp14(0)), "0");
        EXPECT_EQ(U8(FormatTimeStamp(0)), "0");
        EXPECT_EQ(U8(FormatTimeStamp14(1)), "19700101000001");
        EXPECT_EQ(U8(FormatTimeStamp(1719835200)), "202407011200");
        EXPECT_EQ(U8(FormatTimeStamp14(1719835259)), "20240701120059");

        EXPECT_EQ(ParseTimeStamp(u"19700101000001"), 1);
        EXPECT_EQ(ParseTimeStamp(u"20240701120059"), 1719835259);
        EXPECT_EQ(ParseTimeStamp(u"202407011200"), ParseTimeStamp(u"20240701120000"));
        EXPECT_EQ(ParseTimeStamp(u"20240701"), 1719792000);
        // Fewer than eight digits, or no text, reads as 0, while a full-length stamp with an
        // impossible date reads as -1. Callers have to tell the two apart.
        EXPECT_EQ(ParseTimeStamp(u"2024070"), 0);
        EXPECT_EQ(ParseTimeStamp(nullptr), 0);
        EXPECT_EQ(ParseTimeStamp(u"20241301"), -1);
        EXPECT_EQ(ParseTimeStamp(u"20240230"), -1);
        EXPECT_EQ(ParseTimeStamp(u"2024ab01"), -1);  // a field without digits is 0: month 0
    }
}

TEST(UnixTime, NowIsStoredThroughOut) {
    int64_t out = 0;
    int64_t now = GetUnixTime64(&out);
    EXPECT_EQ(out, now);
    EXPECT_GT(now, 1700000000);
    EXPECT_EQ(GetUnixTime64(nullptr) - now < 5, true);
}

}  // namespace
