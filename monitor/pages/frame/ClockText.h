// The texts of the local time and date that the top bar's clock and the events list show.
#pragma once

#include <array>
#include <string>

namespace monitor {

inline constexpr std::array<const char*, 12> MonthNames{"Янв", "Фев", "Мар", "Апр", "Мая", "Июн",
                                                        "Июл", "Авг", "Сен", "Окт", "Ноя", "Дек"};

// The time in the operator's long format: hours unpadded, minutes and seconds ("9:05:07").
std::string timeText(int hour, int minute, int second);
std::string currentTimeText();

// Day, month name and year, two blanks apart, numbers unpadded ("5  Янв  2024"); month 1..12.
std::string dateText(int day, int month, int year);
std::string currentDateText();

} // namespace monitor
