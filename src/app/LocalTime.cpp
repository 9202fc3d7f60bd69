// Conversions of the local date and time; see LocalTime.h.
#include "app/LocalTime.h"

alarmclock::LocalDateTime LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Filled by position, so the order must follow LocalDateTime's fields; the system's day of the
    // week is left out.
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

alarmclock::LocalDateTime FromPicker(const ui::DateTime& value) {
    return {value.year, value.month, value.day, value.hour, value.minute, value.second, value.millisecond};
}

SYSTEMTIME ToSystemTime(const alarmclock::LocalDateTime& value) {
    return ui::ToSystemTime(
        {value.year, value.month, value.day, value.hour, value.minute, value.second, value.millisecond});
}

// The date is dropped here: the movie gets only the time of day, down to the millisecond.
movie::LocalTime ToMovieTime(const alarmclock::LocalDateTime& value) {
    return {value.hour, value.minute, value.second, value.millisecond};
}
