// Timer; see Timer.h.
#include "ui/Timer.h"

#include "ui/Error.h"
#include "ui/Form.h"

namespace ui {

void Timer::Create(Form&, const ResolvedRow& row) {
    m_interval = row.interval;
    m_enabled = row.enabled;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    Restart();
}

void Timer::Restart() {
    HWND window = m_form ? m_form->Handle() : nullptr;
    if (!window) return;  // not built yet: the state is kept for Create
    KillTimer(window, static_cast<UINT_PTR>(m_id));
    if (m_enabled && m_interval > 0 && !SetTimer(window, static_cast<UINT_PTR>(m_id), m_interval, nullptr))
        ThrowLastError(L"SetTimer");
}

bool Timer::OnFormMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_TIMER || wParam != static_cast<WPARAM>(m_id)) return false;
    result = 0;
    if (m_enabled)  // a tick already queued when the timer was stopped is dropped
        Fire();
    return true;
}

void Timer::OnDestroy() {
    if (m_form && m_form->Handle()) KillTimer(m_form->Handle(), static_cast<UINT_PTR>(m_id));
}

}  // namespace ui
