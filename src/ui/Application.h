// The application object: one per process. It initialises COM for the GUI thread,
// knows the title, applies the theme, creates the forms in order (the first is the
// main form) and owns them, runs the event loop until the main form closes, and
// handles the errors that reach a callback. Not here: any form of the program.
#pragma once

#include "ui/Design.h"
#include "ui/Form.h"
#include "ui/Handles.h"
#include "ui/Theme.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ui {

class Application {
public:
    // The rule that turns the executable's path into the title.
    using TitleRule = std::function<std::wstring(std::wstring_view exePath)>;

    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object of the process, or nullptr.
    static Application* Current();

    // COM in the single-threaded apartment, DPI awareness when
    // no manifest set it, and the title (the executable's file name without its
    // extension if no rule is given).
    void Initialize(const TitleRule& titleRule = {});

    void SetMainFormOnTaskBar(bool onTaskBar) { m_mainFormOnTaskBar = onTaskBar; }
    bool MainFormOnTaskBar() const { return m_mainFormOnTaskBar; }
    const std::wstring& Title() const { return m_title; }

    // Makes the theme of that name, carried as a "THEME" resource, the current one.
    // With error reporting on: a theme that does not parse, or no theme of that name,
    // is reported in a message box and the forms keep the system's look.
    bool ApplyTheme(std::wstring_view name);
    // Every form, menu and message box in the system's colours while `on` (the user
    // has a high-contrast theme on), in the chosen theme otherwise. The main form
    // calls it with the system's setting whenever a setting changes.
    void FollowHighContrast(bool on);

    // Creates a form of class T from T::kDesign; `reference` is set before the form
    // is built, so that its creation handler can use it. Errors before the loop runs
    // are shown and make Run() return at once with a non-zero exit code.
    template <class T> void CreateForm(T*& reference);

    // Runs the event loop until the main form closes, then destroys the forms.
    // Returns the exit code: 0, or 1 when start-up failed.
    int Run();
    // Runs the messages waiting in the queue, then returns.
    void ProcessMessages();
    // Runs `work` once the thread's queue is empty -- the windows shown and painted,
    // their pictures on the way to the screen -- from Run or ProcessMessages, one
    // piece at a time: for what the first picture need not wait for. `owner` names
    // it for CancelWhenIdle; its errors are reported as a callback's are.
    void WhenIdle(const void* owner, std::function<void()> work);
    // Drops what `owner` asked for that has not run yet.
    void CancelWhenIdle(const void* owner);
    // Closes the main form.
    void Terminate();
    // The session ends (log-off, shutdown): the program goes at once, from whatever
    // loop runs, with its tray icon removed and nothing saved, as after Exit. The
    // windows are not destroyed one by one: the end of the process takes them.
    [[noreturn]] void EndSession() noexcept;
    // What the forms' controls hold of the system (the tray icon, hooks, timers)
    // goes back, as when the forms are destroyed; the windows stay. The first step
    // of EndSession.
    void ReleaseForms() noexcept;

    Form* MainForm() const { return m_mainForm; }
    bool StartupFailed() const { return m_startupFailed; }

    // The default error handler: a message box with the error's message, the title
    // as caption; the program carries on. OnException replaces it when set.
    void HandleException(const std::exception_ptr& error) noexcept;
    void ShowException(const std::exception_ptr& error) noexcept;
    std::function<void(const std::exception_ptr&)> OnException;

    // Dispatches one message the way the loop does (dialog keys for our forms).
    void DispatchOne(MSG& message);

private:
    friend class Form;
    void OnMainFormDestroyed();
    Form& Adopt(std::unique_ptr<Form> form);
    void BuildForm(Form& form, const FormSettings& settings, std::function<void()> onCreate,
                   std::vector<ResolvedRow> rows);
    void FailStartup(const std::exception_ptr& error) noexcept;
    void DestroyForms() noexcept;
    void RunIdleWork();

    std::optional<ComInit> m_com;
    std::wstring m_title;
    std::vector<Theme> m_themes;
    std::vector<std::unique_ptr<Form>> m_forms;
    struct IdleWork {
        const void* owner;
        std::function<void()> work;
    };
    std::vector<IdleWork> m_idleWork;
    Form* m_mainForm = nullptr;
    bool m_mainFormOnTaskBar = false;
    bool m_running = false;
    bool m_startupFailed = false;
};

template <class T> void Application::CreateForm(T*& reference) {
    static_assert(std::is_base_of_v<Form, T>, "a form class derives from ui::Form");
    reference = nullptr;
    if (m_startupFailed) return;
    try {
        auto form = std::make_unique<T>();
        T& typed = *form;
        reference = &typed;
        Form& base = Adopt(std::move(form));
        const Design<T>& design = T::kDesign;
        BuildForm(base, design.form, Bind(typed, design.onCreate), ResolveRows(design, typed));
    } catch (...) {
        if (m_running)
            HandleException(std::current_exception());
        else
            FailStartup(std::current_exception());
    }
}

}  // namespace ui
