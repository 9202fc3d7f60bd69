// The application title: what the tray icon's tooltip and the alarm message
// box's caption show. It is derived from the executable's file name, so a
// renamed copy of the program introduces itself by its new name.
// Portable: no Windows headers, tested natively.
#pragma once

#include <string>
#include <string_view>

// The file name without its folder, cut at its first dot, with the first
// character kept and every later one in lower case:
// "C:\Program Files\DeskDancer.exe" gives "Deskdancer".
std::wstring ApplicationTitle(std::wstring_view exePath);
