// DateTimePicker: the system picker in time mode; its value as a full date and time.
#include "ui/Controls.h"

#include "ui/Error.h"
#include "ui/Form.h"

#include <commctrl.h>

namespace ui {

void DateTimePicker::Create(Form& form, const ResolvedRow& row) {
    CreateChild(form, row, DATETIMEPICK_CLASSW, WS_TABSTOP | DTS_TIMEFORMAT);
    Subclass(m_window);  // for its accessible name, from its label
    if (row.dateTime.year != 0) SetValue(row.dateTime);
}

DateTime DateTimePicker::Value() const {
    SYSTEMTIME time{};
    if (m_window) SendMessageW(m_window, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    return FromSystemTime(time);
}

void DateTimePicker::SetValue(const DateTime& value) {
    SYSTEMTIME time = ToSystemTime(value);
    if (!SendMessageW(m_window, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time)))
        throw Error(L"The time picker refused the value.");
}

}  // namespace ui
