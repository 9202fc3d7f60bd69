// The alarm check (see AlarmCheck.h).
#include "alarm/AlarmCheck.h"

#include <algorithm>
#include <utility>

namespace alarmclock {
namespace {

// Finds out whether the alarm's text has come up since the last check. Arm notes the starting
// second; Tick then formats each second passed since and compares it with the formatted alarm
// time, disarming on a match. Dates become plain second counts, so a step over midnight or a
// month's end needs no special case. The counts are of local clock time, with no time zone
// applied.
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// Days from 1970-01-01 to a civil date, and back (Howard Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1, where plain division would give 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The month term yields the days before a month counted from March: 0 for March, 31 for April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing. On the last day of an era, 146096, this gives
    // 145999 / 365 = 399; without the last term it would be 400, out of range.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

}  // namespace

std::int64_t SecondsSinceEpoch(const LocalDateTime& t) {
    return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * kSecondsPerDay +
           t.hour * 3600 + t.minute * 60 + t.second;
}

LocalDateTime FromSecondsSinceEpoch(std::int64_t seconds) {
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t rest = seconds % kSecondsPerDay;
    // Division truncates towards zero, so times before 1970 need a step down: -1 becomes day -1
    // with 86399 seconds left, 23:59:59 on 1969-12-31.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    LocalDateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

AlarmCheck::AlarmCheck(TimeFormatter format) : m_format(std::move(format)) {}

void AlarmCheck::Arm(const LocalDateTime& now) {
    m_armed = true;
    m_lastChecked = SecondsSinceEpoch(now);
}

void AlarmCheck::Disarm() { m_armed = false; }

// The formatter sets the precision: a format without seconds matches during the whole minute, and
// one without a date matches on any day.
bool AlarmCheck::Matches(std::int64_t second, const std::wstring& alarmText) const {
    return m_format(FromSecondsSinceEpoch(second)) == alarmText;
}

bool AlarmCheck::Tick(const LocalDateTime& now, const LocalDateTime& alarmTime) {
    if (!m_armed) return false;
    const std::int64_t current = SecondsSinceEpoch(now);
    const std::wstring alarmText = m_format(alarmTime);

    // A clock set back compares only where it is now; otherwise every second
    // since the last one compared, no more than a day back.
    const std::int64_t first =
        current <= m_lastChecked ? current : std::max(m_lastChecked + 1, current - kSecondsPerDay + 1);
    // Stored even when the clock went back, so the next call continues from the new time.
    m_lastChecked = current;
    // With 100 checked last and 103 now, this tries 101, 102 and 103, so a late tick misses
    // nothing. After a long gap it makes at most 86400 comparisons.
    for (std::int64_t second = first; second <= current; ++second) {
        if (Matches(second, alarmText)) {
            // One match ends the alarm; it stays silent until Arm is called again.
            m_armed = false;
            return true;
        }
    }
    return false;
}

}  // namespace alarmclock
