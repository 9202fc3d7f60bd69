// Unit3: the alarm dialog. The user arms a once-only alarm for a time of day
// with a reminder; while armed, a one-second timer asks the alarm check
// whether the time has come, and then the dialog disarms itself, lowers the
// clock window out of the topmost band and shows the reminder in front of
// everything. Two lines at its foot open the product's web page.
#pragma once

#include "alarm/AlarmCheck.h"
#include "ui/Controls.h"
#include "ui/Design.h"
#include "ui/Form.h"
#include "ui/Timer.h"

#include <string>

class TForm3 : public ui::Form {
public:
    static const ui::Design<TForm3> kDesign;

    TForm3();

    ui::CheckBox CheckBox1;
    ui::Label Label1;
    ui::DateTimePicker DateTimePicker1;
    ui::Label Label2;
    ui::Edit Edit1;
    ui::Label Label3;
    ui::Label Label4;
    ui::Timer Timer1;

    void CheckBox1Click();
    void Timer1Timer();
    void Label3Click();

private:
    void ShowArmed(bool armed);
    alarmclock::AlarmCheck m_alarm;
};

extern TForm3* Form3;

// The locale's long time format followed by its AM or PM designator: the text
// the alarm compares.
std::wstring LocaleTimeText(const alarmclock::LocalDateTime& time);
