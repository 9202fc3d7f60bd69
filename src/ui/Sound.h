// The user's sounds for Windows' events, as the sound scheme in the Control Panel
// gives them. The program plays no sound file of its own. Not here: when a sound
// is due (the message boxes decide).
#pragma once

namespace ui {

// Plays the scheme's sound for `event` (an event of the scheme as PlaySound names
// it: "Notification.Reminder", "SystemHand"), or, where the scheme has none for it,
// `fallback`'s; nothing where neither has one (the "No sounds" scheme). Once, in
// the background, at the volume of the system's sounds. The sound library comes
// into the process with the first sound.
void PlayEventSound(const wchar_t* event, const wchar_t* fallback = nullptr) noexcept;

}  // namespace ui
