// The application object; see Application.h.
#include "ui/Application.h"

#include "ui/Dpi.h"
#include "ui/Error.h"
#include "ui/LoopWatch.h"
#include "ui/MessageBox.h"

namespace ui {

namespace {

// Keeps the process-wide pointer to the application object and carries the forms from creation to
// destruction. A form is first adopted into m_forms and then built, the first one built becoming
// the main form; Run pumps messages until WM_QUIT and destroys them all. Errors go through
// HandleException to OnException or a message box, while one raised before the loop runs goes to
// FailStartup and makes Run return 1. Initialize comes first, because the title it sets is the
// caption of those boxes.
Application* g_current = nullptr;

std::wstring ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A return equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, 1040) and the call repeats. Failure returns 0, which passes this test and
        // gives an empty path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring FileStem(std::wstring_view path) {
    size_t slash = path.find_last_of(L"\\/");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    return std::wstring(name.substr(0, name.find(L'.')));
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    // Ordinal comparison with TRUE ignores case without depending on the user's locale.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

Application::Application() {
    g_current = this;
    LoopWatch::SetLoopRunning(true);
}

Application::~Application() {
    // Windows go first, while the theme still exists for anything they do on the way out; then the
    // current theme is cleared, since it points into m_themes, which dies with this object.
    DestroyForms();
    SetCurrentTheme(nullptr);
    if (g_current == this) {
        g_current = nullptr;
        LoopWatch::SetLoopRunning(false);
    }
}

Application* Application::Current() { return g_current; }

void Application::Initialize(const TitleRule& titleRule) {
    if (!m_com) m_com.emplace(COINIT_APARTMENTTHREADED);
    EnableDpiAwareness();
    std::wstring path = ExecutablePath();
    m_title = titleRule ? titleRule(path) : FileStem(path);
}

bool Application::ApplyTheme(std::wstring_view name) {
    SetCurrentTheme(nullptr);  // before the themes it may point into are replaced
    std::vector<std::wstring> errors;
    m_themes = LoadThemeResources(GetModuleHandleW(nullptr), errors);
    for (const std::wstring& error : errors) ShowException(std::make_exception_ptr(Error(error)));
    // The search runs on after a match, so of two themes with the same name the later one wins.
    // The pointer stays good only until m_themes is loaded again.
    for (const Theme& theme : m_themes)
        if (SameName(theme.name, name)) SetCurrentTheme(&theme);
    if (!ChosenTheme())
        ShowException(std::make_exception_ptr(Error(L"Style \"" + std::wstring(name) + L"\" not found.")));
    SetHighContrast(SystemHighContrast());
    for (const std::unique_ptr<Form>& form : m_forms) form->ApplyTheme();
    return ChosenTheme() != nullptr;
}

void Application::FollowHighContrast(bool on) {
    // Callers may report every settings change; without this test each one would restyle all the
    // forms.
    if (on == HighContrast()) return;
    SetHighContrast(on);
    for (const std::unique_ptr<Form>& form : m_forms) form->ApplyTheme();
}

Form& Application::Adopt(std::unique_ptr<Form> form) {
    // Ownership passes before the form is built, so a form whose building throws stays here until
    // DestroyForms. Growing the vector moves only the pointers, so references to forms stay valid.
    m_forms.push_back(std::move(form));
    return *m_forms.back();
}

void Application::BuildForm(Form& form, const FormSettings& settings, std::function<void()> onCreate,
                            std::vector<ResolvedRow> rows) {
    bool isMain = m_mainForm == nullptr;
    // Set before Build, so that the creation handler already finds MainForm().
    if (isMain) m_mainForm = &form;
    // With the main form on the task bar, the others are owned by it: no buttons of
    // their own, and they stay above it.
    HWND owner = !isMain && m_mainFormOnTaskBar ? m_mainForm->Handle() : nullptr;
    form.Build(settings, std::move(onCreate), std::move(rows), isMain, m_mainFormOnTaskBar, owner);
}

void Application::FailStartup(const std::exception_ptr& error) noexcept {
    ShowException(error);
    m_startupFailed = true;
}

int Application::Run() {
    if (m_startupFailed) {
        DestroyForms();
        return 1;
    }
    if (!m_mainForm || !m_mainForm->Handle()) return 0;
    m_running = true;
    int exitCode = 0;
    MSG message{};
    for (;;) {
        RunIdleWork();
        // One message at a time, so that a watched timer is never kept waiting long;
        // a wake for a watched handle (a frame) does not look at the queue.
        if (!LoopWatch::Wait() || !PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) continue;
        if (message.message == WM_QUIT) {
            exitCode = static_cast<int>(message.wParam);
            break;
        }
        DispatchOne(message);
    }
    m_running = false;
    DestroyForms();
    return exitCode;
}

void Application::DispatchOne(MSG& message) {
    // Tab and arrow keys move between the controls of our forms.
    HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    // Messages without a window skip the dialog keys. When IsDialogMessageW returns true it has
    // already processed the message, which must not be dispatched a second time.
    if (root) {
        for (const std::unique_ptr<Form>& form : m_forms)
            if (form->Handle() == root && IsDialogMessageW(root, &message)) return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void Application::ProcessMessages() {
    LoopWatch::Poll();
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that owns it
            return;
        }
        DispatchOne(message);
    }
    RunIdleWork();
}

void Application::WhenIdle(const void* owner, std::function<void()> work) {
    m_idleWork.push_back({owner, std::move(work)});
}

void Application::CancelWhenIdle(const void* owner) {
    std::erase_if(m_idleWork, [owner](const IdleWork& w) { return w.owner == owner; });
}

// The first piece of idle work, if the queue is empty. The look at the queue is a
// wait (of no time), where Wine puts what was drawn on the screen.
void Application::RunIdleWork() {
    if (m_idleWork.empty() ||
        MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_TIMEOUT)
        return;
    const std::function<void()> work = std::move(m_idleWork.front().work);
    m_idleWork.erase(m_idleWork.begin());
    try {
        work();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

void Application::Terminate() {
    // Posts no quit message itself: the loop ends through OnMainFormDestroyed.
    if (m_mainForm) m_mainForm->Close();
}

void Application::EndSession() noexcept {
    ReleaseForms();
    ExitProcess(0);
}

void Application::ReleaseForms() noexcept {
    m_idleWork.clear();
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it) (*it)->ReleaseControls();
}

void Application::OnMainFormDestroyed() {
    if (m_running) PostQuitMessage(0);
}

void Application::HandleException(const std::exception_ptr& error) noexcept {
    if (OnException) {
        try {
            OnException(error);
            return;
        } catch (...) {
            // A failing handler falls back to the message box.
        }
    }
    ShowException(error);
}

void Application::ShowException(const std::exception_ptr& error) noexcept {
    // The function is noexcept, so an exception leaving it, even from building the text, would end
    // the process.
    try {
        ShowMessage(MessageOf(error), m_title, {.owner = GetActiveWindow(), .errorIcon = true});
    } catch (...) {
        // Nothing left to tell the user with.
    }
}

void Application::DestroyForms() noexcept {
    m_idleWork.clear();
    // Owned forms go with their owner; destroying in reverse order keeps that simple.
    for (auto it = m_forms.rbegin(); it != m_forms.rend(); ++it)
        if (HWND window = (*it)->Handle()) DestroyWindow(window);
    m_forms.clear();
    m_mainForm = nullptr;
}

void ReportError(const std::exception_ptr& error) noexcept {
    if (Application* application = Application::Current()) {
        application->HandleException(error);
        return;
    }
    try {
        LoopWatch::ForeignLoop box;
        MessageBoxW(nullptr, MessageOf(error).c_str(), L"", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
    }
}

}  // namespace ui
