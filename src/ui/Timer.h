// Timer: a Windows timer of its form (SetTimer on the form's window, the control's
// identifier as the timer's), running its handler every interval while enabled.
#pragma once

#include "ui/Control.h"

namespace ui {

class Timer : public Control {
public:
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return m_enabled; }
    unsigned Interval() const { return m_interval; }

protected:
    void Create(Form& form, const ResolvedRow& row) override;
    bool OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnDestroy() override;

private:
    void Restart();
    unsigned m_interval = 1000;
    bool m_enabled = true;
};

}  // namespace ui
