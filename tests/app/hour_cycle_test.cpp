// The user's hour cycle from the locale's time format, as Windows writes it.
#include "app/HourCycle.h"

#include <gtest/gtest.h>

namespace {

TEST(HourCycle, TheFirstHourFieldOutsideQuotesDecides) {
    struct Case {
        const wchar_t* format;
        bool twelveHour;
    };
    const Case cases[] = {
        {L"h:mm:ss tt", true},     // en-US
        {L"hh:mm:ss tt", true},    // two-digit 12-hour
        {L"tt h:mm:ss", true},     // ko-KR: the mark first
        {L"HH:mm:ss", false},      // de-DE, en-GB
        {L"H:mm:ss", false},       // fr-CH
        {L"H 'h' mm", false},      // a quoted h is text
        {L"'Uhr' h:mm tt", true},  // so is a quoted word before a 12-hour field
        {L"mm:ss", false},         // no hour: left as it is
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TwelveHourFormat(c.format), c.twelveHour) << testing::PrintToString(c.format);
}

}  // namespace
