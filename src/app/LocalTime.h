// The program's local date and time. The program computes with one type,
// alarmclock::LocalDateTime; the system's SYSTEMTIME, the time picker's value and
// the movie's time of day are converted to and from it here and nowhere else.
#pragma once

#include "alarm/AlarmCheck.h"
#include "movie/Movie.h"
#include "ui/Design.h"

#include <windows.h>

// The local date and time now, as the system reports it.
alarmclock::LocalDateTime LocalNow();

alarmclock::LocalDateTime FromPicker(const ui::DateTime& value);
SYSTEMTIME ToSystemTime(const alarmclock::LocalDateTime& value);
// The time of day the movie's digits show.
movie::LocalTime ToMovieTime(const alarmclock::LocalDateTime& value);
