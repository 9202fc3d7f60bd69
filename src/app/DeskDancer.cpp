// DeskDancer: the entry point and the start-up sequence.
// The command line is not read.
#include <windows.h>
#include <objbase.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
