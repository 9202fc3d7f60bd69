// DeskDancer: the entry point and the start-up sequence. The command line is
// not read.
#include "app/AppTitle.h"
#include "app/SystemImageDecoder.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "ui/Application.h"

#include <windows.h>

#include <cstdlib>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    ui::Application application;
    application.Initialize(&ApplicationTitle);           // COM for this thread, the title
    movie::SetImageDecoder(&app::SystemImageDecoder());  // for the pictures a movie carries
    application.SetMainFormOnTaskBar(true);
    application.ApplyTheme(L"Auric");
    application.CreateForm(Form1);  // the main window: the clock
    application.CreateForm(Form2);  // the poster, hidden
    application.CreateForm(Form3);  // the alarm dialog, hidden
    return application.Run();
}

// An uncaught exception ends the program at once, as it would anyway; without
// this the runtime links in a demangler to print the exception's type.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
