// The GUI thread's watched handles; see LoopWatch.h.
#include "ui/LoopWatch.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {
struct LoopState {
    std::vector<LoopWatch*> watches;
    bool loopRunning = false;
    int foreignLoops = 0;
};

LoopState& State() {
    thread_local LoopState state;
    return state;
}
}  // namespace

LoopWatch::LoopWatch(HANDLE handle, std::function<void()> onSignalled, std::function<void()> onLoopChange)
    : m_handle(handle), m_onSignalled(std::move(onSignalled)), m_onLoopChange(std::move(onLoopChange)) {
    State().watches.push_back(this);
}

LoopWatch::~LoopWatch() {
    std::vector<LoopWatch*>& watches = State().watches;
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
}

bool LoopWatch::Serviced() {
    const LoopState& s = State();
    return s.loopRunning && s.foreignLoops == 0;
}

void LoopWatch::SetLoopRunning(bool on) {
    const bool was = Serviced();
    State().loopRunning = on;
    if (Serviced() != was) Changed();
}

void LoopWatch::ForeignLoop::Enter() {
    const bool was = Serviced();
    ++State().foreignLoops;
    if (Serviced() != was) Changed();
}

void LoopWatch::ForeignLoop::Leave() {
    const bool was = Serviced();
    State().foreignLoops = std::max(0, State().foreignLoops - 1);
    if (Serviced() != was) Changed();
}

// A handler may add or remove watches: each is called from a copy of the list, if
// it is still watched.
void LoopWatch::Changed() {
    const std::vector<LoopWatch*> watches = State().watches;
    for (LoopWatch* w : watches) {
        const std::vector<LoopWatch*>& now = State().watches;
        if (std::find(now.begin(), now.end(), w) != now.end() && w->m_onLoopChange) w->m_onLoopChange();
    }
}

// Runs the handler of the handle that `woke` names; false when it names none.
bool LoopWatch::Run(DWORD woke) {
    const std::vector<LoopWatch*>& watches = State().watches;
    const DWORD index = woke - WAIT_OBJECT_0;
    if (woke < WAIT_OBJECT_0 || index >= watches.size()) return false;
    if (LoopWatch* w = watches[index]; w->m_onSignalled) w->m_onSignalled();
    return true;
}

bool LoopWatch::Wait() {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS - 1];
    const std::vector<LoopWatch*>& watches = State().watches;
    const DWORD count = static_cast<DWORD>(std::min<size_t>(watches.size(), MAXIMUM_WAIT_OBJECTS - 1));
    for (DWORD i = 0; i < count; ++i) handles[i] = watches[i]->m_handle;
    const DWORD woke = MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_FAILED) {
        WaitMessage();  // a handle gone bad: messages still come
        return true;
    }
    return woke == WAIT_OBJECT_0 + count || !Run(woke);
}

void LoopWatch::Poll() {
    // At most one round per watch: a handle signalled again at once waits its turn.
    for (size_t round = State().watches.size(); round > 0; --round) {
        HANDLE handles[MAXIMUM_WAIT_OBJECTS];
        const std::vector<LoopWatch*>& watches = State().watches;
        const DWORD count = static_cast<DWORD>(std::min<size_t>(watches.size(), MAXIMUM_WAIT_OBJECTS));
        if (count == 0) return;
        for (DWORD i = 0; i < count; ++i) handles[i] = watches[i]->m_handle;
        if (!Run(WaitForMultipleObjects(count, handles, FALSE, 0))) return;
    }
}

}  // namespace ui
