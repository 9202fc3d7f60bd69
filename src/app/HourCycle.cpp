// The hour cycle of a time format; see HourCycle.h.
#include "app/HourCycle.h"

bool TwelveHourFormat(std::wstring_view format) {
    bool quoted = false;
    for (const wchar_t c : format) {
        if (c == L'\'')
            quoted = !quoted;
        else if (!quoted && (c == L'h' || c == L'H'))
            return c == L'h';
    }
    return false;  // no hour at all: nothing to turn into 12-hour time
}
