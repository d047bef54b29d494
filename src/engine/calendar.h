// Dates for the saved state: the day of the last daily refresh is stored as text and compared
// with today. Only whole local days matter to the game; time zones and clocks beyond "today at
// local midnight" are not modelled.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A wall-clock date and time with no time zone: seconds since 0001-01-01 00:00:00 in the
// proleptic Gregorian calendar.
struct DateTime {
    int64_t seconds = 0;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

class Calendar {
public:
    // Today's date at local midnight, or the day given to setToday.
    DateTime today() const;
    // Pins today to a date (for --today). The date must be valid (see isValidDate).
    void setToday(int year, int month, int day);

    // 0001-01-01 00:00:00, the smallest value.
    static DateTime minValue();
    static DateTime addDays(DateTime t, int days);
    // The fields must form a valid date and time; a bad one is a programmer error.
    static DateTime fromDate(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0);
    static bool isValidDate(int year, int month, int day);

    // "MM/dd/yyyy HH:mm:ss", e.g. "01/01/0001 00:00:00" for minValue.
    static std::string toText(DateTime t);
    // Accepts exactly the pattern of toText with a real date (years 1 to 9999); nothing else.
    static std::optional<DateTime> parse(std::string_view text);
    // "YYYY-MM-DD" at midnight, as given on the command line.
    static std::optional<DateTime> parseIsoDate(std::string_view text);

private:
    std::optional<DateTime> fixedToday_;
};

}  // namespace engine
