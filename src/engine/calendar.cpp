/*
 * Turns dates into a count of seconds since 1 January of year 1 and back, and reads and writes
 * them as fixed-width text. Both parsers work in the same order: length and separators, then the
 * digits of each field, then the ranges, and only then fromDate, which merely asserts its input.
 * today gives the fixed date if one was set and otherwise the local date, at midnight in both
 * cases.
 */
#include "engine/calendar.h"

#include <fmt/format.h>

#include <cassert>
#include <chrono>
#include <ctime>

namespace engine {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr int64_t secondsPerDay = 86400;
constexpr sys_days firstDay = sys_days{std::chrono::year{1} / 1 / 1};

year_month_day toDate(int year, int month, int day) {
    return std::chrono::year{year} / static_cast<unsigned>(month) / static_cast<unsigned>(day);
}

// The number made of the digits in text, or nothing when any character is not a digit.
std::optional<int> digits(std::string_view text) {
    // Empty text gives 0. There is no overflow check; the fields read here have at most four
    // digits.
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Each field of a fixed-width pattern: where it starts and how many digits it has.
struct Field {
    size_t at;
    size_t width;
};

// The caller checks the length of the text first, as substr throws when the start lies past the
// end.
std::optional<int> field(std::string_view text, Field f) {
    return digits(text.substr(f.at, f.width));
}

// Needs text at least as long as the pattern. A '#' accepts any character here; digits rejects the
// wrong ones later.
bool separatorsAt(std::string_view text, std::string_view pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '#' && text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

DateTime Calendar::today() const {
    if (fixedToday_) {
        return *fixedToday_;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 1 mean February 2024.
    return fromDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void Calendar::setToday(int year, int month, int day) {
    fixedToday_ = fromDate(year, month, day);
}

DateTime Calendar::minValue() {
    return DateTime{0};
}

DateTime Calendar::addDays(DateTime t, int count) {
    // Multiplied in 64 bits: 30000 days are 2592000000 seconds, more than a 32-bit int holds. A
    // negative count goes back in time.
    return DateTime{t.seconds + static_cast<int64_t>(count) * secondsPerDay};
}

bool Calendar::isValidDate(int year, int month, int day) {
    // The plain ranges come first, so toDate is only given numbers that its unsigned casts can
    // hold. ok() then knows the length of the month: 29 February passes in 2024 and fails in 2023.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
           toDate(year, month, day).ok();
}

DateTime Calendar::fromDate(int year, int month, int day, int hour, int minute, int second) {
    // Asserts vanish in a build with NDEBUG, so callers must check outside input themselves.
    assert(isValidDate(year, month, day));
    assert(hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60);
    const int64_t dayNumber = (sys_days{toDate(year, month, day)} - firstDay).count();
    // Day 0 is 1 January of year 1, so 2 January at 01:00 gives 86400 + 3600 = 90000.
    return DateTime{dayNumber * secondsPerDay + hour * 3600 + minute * 60 + second};
}

std::string Calendar::toText(DateTime t) {
    // Floor division, so that a value before minValue still splits into a date and a time.
    int64_t dayNumber = t.seconds / secondsPerDay;
    int64_t rest = t.seconds % secondsPerDay;
    // C++ division rounds towards zero: -1 second gives day 0 and rest -1, which becomes day -1
    // and rest 86399, or 23:59:59 on the day before.
    if (rest < 0) {
        rest += secondsPerDay;
        --dayNumber;
    }
    const year_month_day date{firstDay + days{dayNumber}};
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                       rest / 3600, rest / 60 % 60, rest % 60);
}

std::optional<DateTime> Calendar::parse(std::string_view text) {
    constexpr std::string_view pattern = "##/##/#### ##:##:##";
    if (text.size() != pattern.size() || !separatorsAt(text, pattern)) {
        return std::nullopt;
    }
    const auto month = field(text, {0, 2});
    const auto day = field(text, {3, 2});
    const auto year = field(text, {6, 4});
    const auto hour = field(text, {11, 2});
    const auto minute = field(text, {14, 2});
    const auto second = field(text, {17, 2});
    // The missing fields are tested first, so the dereferences after them are only reached when
    // all six hold a number.
    if (!month || !day || !year || !hour || !minute || !second ||
        !isValidDate(*year, *month, *day) || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    return fromDate(*year, *month, *day, *hour, *minute, *second);
}

std::optional<DateTime> Calendar::parseIsoDate(std::string_view text) {
    constexpr std::string_view pattern = "####-##-##";
    if (text.size() != pattern.size() || !separatorsAt(text, pattern)) {
        return std::nullopt;
    }
    const auto year = field(text, {0, 4});
    const auto month = field(text, {5, 2});
    const auto day = field(text, {8, 2});
    if (!year || !month || !day || !isValidDate(*year, *month, *day)) {
        return std::nullopt;
    }
    // The time is left at fromDate's defaults.
    return fromDate(*year, *month, *day);
}

}  // namespace engine
