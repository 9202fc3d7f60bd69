// Unit1: the clock window, the program's main window. An always-on-top tool
// window whose whole client area plays the clock movie; it also holds the
// notification-area icon with its menu and the poster's switched-off timer.
// It steps out of the way of full-screen programs (out of the topmost band, not
// drawing) and comes back when they go. Screen readers find it by the application
// title, with the time it shows as its value. The clock plays the movie it carries; ExtractResourceToFile copies it
// into the temporary folder at every start, where nothing of ours reads it back.
#pragma once

#include "app/FullScreenWatch.h"
#include "app/MoviePlayer.h"
#include "ui/Controls.h"
#include "ui/Design.h"
#include "ui/Form.h"
#include "ui/Menu.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"

#include <string>

class TForm1 : public ui::Form {
public:
    static const ui::Design<TForm1> kDesign;

    MoviePlayer MoviePlayer1;
    ui::TrayIcon TrayIcon1;
    ui::PopupMenu PopupMenu1;
    ui::MenuItem AlarmClock1;
    ui::MenuItem N1;
    ui::MenuItem Exit1;
    ui::Timer Timer1;
    FullScreenWatch FullScreenWatch1;

    void FormCreate();
    void AlarmClock1Click();
    void N1Click();
    void Exit1Click();
    void Timer1Timer();
    void FullScreenWatch1Change();

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

extern TForm1* Form1;

// The file the clock movie is copied to: the user's temporary folder in its
// long form, then "jigglety_clock01.json"; the bare name when the system
// reports no temporary folder.
std::wstring TemporaryMoviePath();

// Copies the raw-data (RCDATA) resource `name` of this executable into the
// file at `path`, replacing any file there with exactly the resource's bytes.
// Resource names match without regard to case. The bytes go to a temporary
// file in the same folder first and are then moved over `path` in one step,
// so another process never sees a half-written file.
// Throws ui::Error naming the resource when it does not exist (no file is
// created), and naming the file with the system's reason when the file cannot
// be written.
void ExtractResourceToFile(const std::wstring& name, const std::wstring& path);
