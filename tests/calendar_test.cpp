/*
 * Checks the calendar's conversions between dates, text and a count of seconds that starts at 0 on
 * 1 January of year 1. Most tests run a table of cases and compare the result with a value built
 * by fromDate, so a fault in fromDate can show up in several of them. Parsing reports bad text as
 * an empty optional. The last test uses a Calendar object, whose idea of today can be set; the
 * other calls are static and need no object.
 */
#include "engine/calendar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using engine::Calendar;
using engine::DateTime;

struct TextCase {
    DateTime value;
    const char* text;
};

TEST(CalendarTest, TextRoundTripsThroughParse) {
    // The first and last rows are the ends of the range that a four-digit year can write. Leaving
    // out the time means midnight.
    const TextCase cases[] = {
        {Calendar::minValue(), "01/01/0001 00:00:00"},
        {Calendar::fromDate(2023, 3, 5, 7, 8, 9), "03/05/2023 07:08:09"},
        {Calendar::fromDate(2024, 2, 29), "02/29/2024 00:00:00"},
        {Calendar::fromDate(2000, 2, 29, 12, 0, 0), "02/29/2000 12:00:00"},
        {Calendar::fromDate(9999, 12, 31, 23, 59, 59), "12/31/9999 23:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both directions are checked against the same literal, so two faults that cancel each
        // other out can't pass.
        EXPECT_EQ(Calendar::toText(c.value), c.text);
        EXPECT_EQ(Calendar::parse(c.text), c.value);
    }
}

TEST(CalendarTest, ParseRejectsAnythingButThePattern) {
    // The first group has the right shape but a value out of range; the later ones break the shape
    // itself, by extra, missing or wrong characters.
    const char* cases[] = {
        "",
        "02/30/2024 00:00:00",   // no 30 February
        "02/29/2023 00:00:00",   // not a leap year
        "02/29/1900 00:00:00",   // centuries are not leap years...
        "04/31/2024 00:00:00",   // April has 30 days
        "00/10/2024 00:00:00",   // month 0
        "13/01/2024 00:00:00",   // month 13
        "01/00/2024 00:00:00",   // day 0
        "01/32/2024 00:00:00",   // day 32
        "01/01/0000 00:00:00",   // before year 1
        "01/01/2024 24:00:00",   // hour 24
        "01/01/2024 00:60:00",   // minute 60
        "01/01/2024 00:00:60",   // second 60
        "01/01/2024 00:00:00 ",  // trailing junk
        "01/01/2024 00:00:00Z",
        " 01/01/2024 00:00:00",
        "1/1/2024 00:00:00",  // digits left out
        "01-01-2024 00:00:00",
        "01/01/2024T00:00:00",
        "+1/01/2024 00:00:00",
        "01/01/2024",
        "2024-01-01",
    };
    for (const char* text : cases) {
        EXPECT_EQ(Calendar::parse(text), std::nullopt) << '"' << text << '"';
    }
    // ...unless divisible by 400.
    EXPECT_NE(Calendar::parse("02/29/2000 00:00:00"), std::nullopt);
}

TEST(CalendarTest, ParseIsoDate) {
    EXPECT_EQ(Calendar::parseIsoDate("2024-02-29"), Calendar::fromDate(2024, 2, 29));
    EXPECT_EQ(Calendar::parseIsoDate("0001-01-01"), Calendar::minValue());
    // Several of these have the right ten characters: "-024-02-29" puts a sign where a digit
    // belongs, and "2024/02/29" has the wrong separators.
    const char* rejected[] = {"",           "2023-02-29", "2024-13-01", "2024-00-10",
                              "2024-04-31", "2024-2-29",  "20240229",   "2024-02-29 ",
                              "2024/02/29", "0000-01-01", "02/29/2024", "-024-02-29"};
    for (const char* text : rejected) {
        EXPECT_EQ(Calendar::parseIsoDate(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(CalendarTest, SecondsCountFromYearOne) {
    EXPECT_EQ(Calendar::minValue().seconds, 0);
    // One day after the start is 24 * 3600 seconds.
    EXPECT_EQ(Calendar::fromDate(1, 1, 2).seconds, 86400);
    // The Unix epoch, 719162 days after 1 January of year 1.
    EXPECT_EQ(Calendar::fromDate(1970, 1, 1).seconds, 62135596800);
    EXPECT_LT(Calendar::fromDate(2024, 1, 1), Calendar::fromDate(2024, 1, 1, 0, 0, 1));
}

TEST(CalendarTest, AddDaysCrossesMonthsYearsAndLeapDays) {
    struct Case {
        DateTime from;
        int days;
        DateTime to;
    };
    // Covers a leap and a common February, a step back over a leap day, a kept time of day, and
    // the 366 days of 2024.
    const Case cases[] = {
        {Calendar::fromDate(2024, 2, 28), 1, Calendar::fromDate(2024, 2, 29)},
        {Calendar::fromDate(2024, 2, 28), 2, Calendar::fromDate(2024, 3, 1)},
        {Calendar::fromDate(2023, 2, 28), 1, Calendar::fromDate(2023, 3, 1)},
        {Calendar::fromDate(2023, 12, 31, 10, 0, 0), 1, Calendar::fromDate(2024, 1, 1, 10, 0, 0)},
        {Calendar::fromDate(2024, 3, 1), -1, Calendar::fromDate(2024, 2, 29)},
        {Calendar::fromDate(2024, 1, 1), 366, Calendar::fromDate(2025, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Calendar::toText(c.from) + " + " + std::to_string(c.days));
        EXPECT_EQ(Calendar::addDays(c.from, c.days), c.to);
    }
}

TEST(CalendarTest, TodayIsMidnightAndCanBePinned) {
    Calendar calendar;
    // The real date is unknown here, but days begin at multiples of 86400, so midnight leaves no
    // remainder.
    EXPECT_EQ(calendar.today().seconds % 86400, 0);
    // From here on the result no longer depends on the clock.
    calendar.setToday(2024, 3, 10);
    EXPECT_EQ(calendar.today(), Calendar::fromDate(2024, 3, 10));
}

}  // namespace
