// The alarm's once-a-second check: has the set time of day been reached?
//
// Times are compared as text, the way the user sees them: the current time
// and the alarm time are both rendered by the same formatter (the locale's
// long time format followed by its AM/PM designator), and the alarm is due
// when the two texts agree. So a locale whose time format has no seconds
// matches for the whole minute, and the date never matters.
//
// Timer ticks come late: the message queue serves them last, and a busy or
// sleeping machine delays them further. Comparing only the tick's own second
// would lose the alarm whenever a tick skips the matching second, so each
// tick checks every second since the previous tick (at most a day back).
// A clock set backwards (the end of summer time) checks only the new
// current second, never the hours it seems to have skipped.
//
// Portable: the clock reading and the formatter are handed in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace alarmclock {

// A local date and time as the system reports it.
struct LocalDateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Renders the time of day of a date and time as text.
using TimeFormatter = std::function<std::wstring(const LocalDateTime&)>;

// Seconds since 1 January 1970 of a local date and time, ignoring the
// milliseconds; any date of the proleptic Gregorian calendar.
std::int64_t SecondsSinceEpoch(const LocalDateTime& time);
LocalDateTime FromSecondsSinceEpoch(std::int64_t seconds);

class AlarmCheck {
public:
    explicit AlarmCheck(TimeFormatter format);

    // The alarm is armed at `now`: the first tick checks the seconds after it.
    void Arm(const LocalDateTime& now);
    void Disarm();
    bool Armed() const { return m_armed; }

    // One timer tick at `now`. Returns true once, on the first tick at which
    // the time of day of `alarmTime` has been reached since the previous tick;
    // the check is then disarmed until the next Arm.
    bool Tick(const LocalDateTime& now, const LocalDateTime& alarmTime);

private:
    bool Matches(std::int64_t second, const std::wstring& alarmText) const;

    TimeFormatter m_format;
    bool m_armed = false;
    std::int64_t m_lastChecked = 0;  // the last second already compared
};

}  // namespace alarmclock
