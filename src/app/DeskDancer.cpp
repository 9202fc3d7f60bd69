// DeskDancer: the entry point and the start-up sequence. The command line is
// not read.
#include "app/AppTitle.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "ui/Application.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ui::Application application;
    application.Initialize(&ApplicationTitle);  // COM for this thread, the title
    application.SetMainFormOnTaskBar(true);
    application.ApplyTheme(L"Auric");
    application.CreateForm(Form1);  // the main window: the clock
    application.CreateForm(Form2);  // the poster, hidden
    application.CreateForm(Form3);  // the alarm dialog, hidden
    return application.Run();
}
