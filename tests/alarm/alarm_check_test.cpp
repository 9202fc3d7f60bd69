// The alarm check against late ticks, sleeps, midnight, clock changes and the
// locale's time formats, with an injected clock and formatter.
#include "alarm/AlarmCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace alarmclock {
namespace {

// Renders a time of day from a Windows-style time picture (h, hh, H, HH, mm,
// ss, tt) followed by the AM or PM designator, like the locale's "ttampm".
TimeFormatter Locale(std::wstring picture, std::wstring am, std::wstring pm) {
    // Captures copies, because the formatter is called long after the parameters are gone. With
    // "h:mm:ss tt", AM and PM, 14:36:50 becomes "2:36:50 PMPM": once from the tt and once from the
    // designator added at the end.
    return [=](const LocalDateTime& t) {
        std::wstring out;
        auto two = [](int v) { return (v < 10 ? L"0" : L"") + std::to_wstring(v); };
        for (size_t i = 0; i < picture.size();) {
            // Counts the run of equal characters, so that "HH" is taken as one field and the loop
            // then steps over the whole run.
            size_t n = 1;
            while (i + n < picture.size() && picture[i + n] == picture[i]) ++n;
            // Hours 0 and 12 both show as 12, and 14 shows as 2.
            const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
            switch (picture[i]) {
            case L'h':
                out += n > 1 ? two(h12) : std::to_wstring(h12);
                break;
            case L'H':
                out += n > 1 ? two(t.hour) : std::to_wstring(t.hour);
                break;
            // Minutes and seconds get two digits whatever the length of their run.
            case L'm':
                out += two(t.minute);
                break;
            case L's':
                out += two(t.second);
                break;
            case L't':
                out += t.hour < 12 ? am : pm;
                break;
            default:
                // Separators such as the colon and the space are copied unchanged.
                out.append(n, picture[i]);
            }
            i += n;
        }
        // Added even when the picture has no tt, so a clock without designators has to pass empty
        // strings.
        return out + (t.hour < 12 ? am : pm);
    };
}

// Every moment lies in March 2026, so a higher day is a later date and cases can cross midnight by
// the day alone.
LocalDateTime At(int day, int hour, int minute, int second, int millisecond = 0) {
    return {2026, 3, day, hour, minute, second, millisecond};
}

// The time of a Disarm step is not read; it only keeps the list in order.
struct Step {
    enum Kind { Tick, Arm, Disarm } kind;
    LocalDateTime now;
};

// The indexes in firesAt count all steps, the arming one included: {3} in the first case means the
// fourth step, at 14:36:50.401.
struct Case {
    const char* name;
    TimeFormatter format;
    LocalDateTime alarm;       // the picker's value; its date is never used
    std::vector<Step> steps;   // the first step arms
    std::vector<int> firesAt;  // indexes of the ticks that fire
};

TEST(AlarmCheck, FiresOnceWhenTheSetTimeIsReached) {
    const TimeFormatter h24 = Locale(L"HH:mm:ss", L"", L"");
    const TimeFormatter h12 = Locale(L"h:mm:ss tt", L"AM", L"PM");
    // Without a designator 02:36:50 and 14:36:50 give the same text, so an alarm set for the
    // afternoon is expected to fire in the morning too.
    const TimeFormatter h12Bare = Locale(L"hh:mm:ss", L"", L"");
    // The text stays the same from 14:36:00 to 14:36:59, so the alarm is due at the first tick of
    // that minute and must not repeat at the next.
    const TimeFormatter noSeconds = Locale(L"HH:mm", L"", L"");
    // The 927 milliseconds must not count: the first case expects the alarm at 50.401, earlier
    // within the same second.
    const LocalDateTime picker{2019, 4, 18, 14, 36, 50, 927};
    using S = Step;

    // A tick has to answer for the seconds since the one before it. From 49.9 to 51.2 no tick
    // falls in second 50, yet the one at 51.2 must fire. Backward jumps are the opposite trap:
    // from 03:00 to 02:00 nothing has been passed, so the alarm for 02:30 waits until the clock
    // really gets there.
    const Case cases[] = {
        {"a tick lands in the matching second",
         h24,
         picker,
         {{S::Arm, At(1, 14, 36, 47, 400)},
          {S::Tick, At(1, 14, 36, 48, 400)},
          {S::Tick, At(1, 14, 36, 49, 400)},
          {S::Tick, At(1, 14, 36, 50, 401)},
          {S::Tick, At(1, 14, 36, 51, 400)}},
         {3}},
        {"a late tick skips the matching second",
         h24,
         picker,
         {{S::Arm, At(1, 14, 36, 48, 900)},
          {S::Tick, At(1, 14, 36, 49, 900)},
          {S::Tick, At(1, 14, 36, 51, 200)},
          {S::Tick, At(1, 14, 36, 52, 200)}},
         {2}},
        {"an hour asleep",
         h24,
         picker,
         {{S::Arm, At(1, 13, 50, 0)},
          {S::Tick, At(1, 13, 50, 1)},
          {S::Tick, At(1, 14, 50, 1)},
          {S::Tick, At(1, 14, 50, 2)}},
         {2}},
        {"across midnight",
         h24,
         {2019, 4, 18, 0, 0, 0, 0},
         {{S::Arm, At(1, 23, 59, 58, 500)}, {S::Tick, At(1, 23, 59, 59, 500)}, {S::Tick, At(2, 0, 0, 1, 100)}},
         {2}},
        {"the next day when the time has passed today",
         h24,
         {2019, 4, 18, 14, 0, 0, 0},
         {{S::Arm, At(1, 15, 0, 0)},
          {S::Tick, At(1, 15, 0, 1)},
          {S::Tick, At(2, 13, 59, 59)},
          {S::Tick, At(2, 14, 0, 0)}},
         {3}},
        {"a clock set back over the alarm time fires once",
         h24,
         {2019, 4, 18, 2, 30, 0, 0},
         {{S::Arm, At(1, 2, 29, 58)},
          {S::Tick, At(1, 2, 29, 59)},
          {S::Tick, At(1, 2, 30, 0)},
          {S::Tick, At(1, 2, 10, 0)},
          {S::Tick, At(1, 2, 30, 0)},
          {S::Tick, At(1, 2, 30, 1)}},
         {2}},
        {"a clock set back is no gap of a day",
         h24,
         {2019, 4, 18, 2, 30, 0, 0},
         {{S::Arm, At(1, 2, 50, 0)},
          {S::Tick, At(1, 3, 0, 0)},
          {S::Tick, At(1, 2, 0, 0)},
          {S::Tick, At(1, 2, 29, 59)},
          {S::Tick, At(1, 2, 30, 0)}},
         {4}},
        {"12-hour clock tells morning from afternoon",
         h12,
         picker,
         {{S::Arm, At(1, 2, 36, 49)},
          {S::Tick, At(1, 2, 36, 50)},
          {S::Tick, At(1, 14, 36, 49)},
          {S::Tick, At(1, 14, 36, 50)}},
         {3}},
        {"12-hour clock with empty designators matches both halves of the day",
         h12Bare,
         picker,
         {{S::Arm, At(1, 2, 36, 49)}, {S::Tick, At(1, 2, 36, 50)}},
         {1}},
        {"a time format without seconds matches the whole minute",
         noSeconds,
         picker,
         {{S::Arm, At(1, 14, 35, 58)},
          {S::Tick, At(1, 14, 35, 59)},
          {S::Tick, At(1, 14, 36, 0, 300)},
          {S::Tick, At(1, 14, 36, 1, 300)}},
         {2}},
        {"disarmed in between: no message, and no catching up after re-arming",
         h24,
         picker,
         {{S::Arm, At(1, 14, 36, 48)},
          {S::Tick, At(1, 14, 36, 49)},
          {S::Disarm, At(1, 14, 36, 49)},
          {S::Tick, At(1, 14, 36, 50)},
          {S::Arm, At(1, 14, 36, 51)},
          {S::Tick, At(1, 14, 36, 52)}},
         {}},
        {"re-armed, it fires again the next day",
         h24,
         picker,
         {{S::Arm, At(1, 14, 36, 49)},
          {S::Tick, At(1, 14, 36, 50)},
          {S::Tick, At(1, 14, 36, 51)},
          {S::Arm, At(1, 14, 37, 0)},
          {S::Tick, At(2, 14, 36, 50)}},
         {1, 4}},
        {"the picker's date never matters",
         h24,
         {1999, 12, 31, 14, 36, 50, 0},
         {{S::Arm, At(28, 14, 36, 49)}, {S::Tick, At(28, 14, 36, 50)}},
         {1}},
        {"armed after the matching second: no look back before arming",
         h24,
         picker,
         {{S::Arm, At(1, 14, 36, 50, 100)}, {S::Tick, At(1, 14, 36, 51, 100)}, {S::Tick, At(1, 14, 36, 52, 100)}},
         {}},
    };

    for (const Case& c : cases) {
        // Each case gets a check of its own, so nothing armed or remembered in one row reaches the
        // next.
        AlarmCheck check(c.format);
        std::vector<int> fired;
        for (int i = 0; i < static_cast<int>(c.steps.size()); ++i) {
            const Step& step = c.steps[i];
            if (step.kind == Step::Arm)
                check.Arm(step.now);
            else if (step.kind == Step::Disarm)
                check.Disarm();
            else if (check.Tick(step.now, c.alarm))
                fired.push_back(i);
        }
        // Comparing the whole list catches a missed alarm as well as one that fires too often.
        EXPECT_EQ(fired, c.firesAt) << c.name;
    }
}

TEST(AlarmCheck, LooksBackAtMostADay) {
    int formatted = 0;
    // Counts its calls to measure how far the check looks back. The text is the second of the day,
    // 32400 for 9:00:00, so just one second in a day matches the alarm.
    AlarmCheck check([&](const LocalDateTime& t) {
        ++formatted;
        return std::to_wstring(t.hour * 3600 + t.minute * 60 + t.second);
    });
    check.Arm(At(1, 10, 0, 0));
    // The gap is 19 days, or 1,641,600 seconds, and 9:00 lies within its last 24 hours, so the
    // alarm must still fire.
    EXPECT_TRUE(check.Tick(At(20, 10, 0, 0), At(1, 9, 0, 0)));  // asleep for weeks
    // Allows one call for each second of a day and one more, 86,401 in all, far below the length
    // of the gap.
    EXPECT_LE(formatted, 24 * 3600 + 1);
    // Firing also disarms; another alarm needs a new Arm.
    EXPECT_FALSE(check.Armed());
}

TEST(AlarmCheck, CalendarArithmeticRoundTrips) {
    // The samples sit where calendar arithmetic tends to slip: a leap day, the last second before
    // 1970, the end of a year, and March 2100 after a February of 28 days.
    const LocalDateTime samples[] = {{1970, 1, 1, 0, 0, 0, 0},      {2000, 2, 29, 23, 59, 59, 0},
                                     {2019, 4, 18, 14, 36, 50, 0},  {2026, 12, 31, 12, 0, 0, 0},
                                     {1969, 12, 31, 23, 59, 59, 0}, {2100, 3, 1, 0, 0, 1, 0}};
    for (const LocalDateTime& t : samples) {
        const LocalDateTime back = FromSecondsSinceEpoch(SecondsSinceEpoch(t));
        // Milliseconds are left out, since a count of whole seconds cannot bring them back.
        EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second),
                  std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second));
    }
    // A mistake made alike in both directions would survive the round trip, so this checks a known
    // distance: 2000 is a leap year, and from 28 February to 1 March is two days, 172,800 seconds.
    EXPECT_EQ(SecondsSinceEpoch({2000, 3, 1, 0, 0, 0, 0}) - SecondsSinceEpoch({2000, 2, 28, 0, 0, 0, 0}), 2 * 86400);
}

}  // namespace
}  // namespace alarmclock
