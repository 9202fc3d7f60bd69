// Popup menu and its items. The items are design rows of their own, linked to
// their menu; a hidden item is left out of the menu when it opens. Under a theme the
// items are owner-drawn in the theme's colours; keyboard and mnemonics keep working
// (WM_MENUCHAR). Captions without "&" get one on their first free letter or digit.
#pragma once

#include "ui/Control.h"
#include "ui/Handles.h"

#include <string>
#include <vector>

namespace ui {

class PopupMenu;

class MenuItem : public Control {
public:
    void SetVisible(bool visible) override { m_visible = visible; }
    bool Visible() const override { return m_visible; }
    void SetEnabled(bool enabled) override { m_enabled = enabled; }
    bool Enabled() const override { return m_enabled; }
    const std::wstring& Caption() const { return m_caption; }
    void SetCaption(std::wstring caption) { m_caption = std::move(caption); }
    // Runs the item's handler, as choosing it does.
    void Click() const { Fire(); }

protected:
    void Create(Form& form, const ResolvedRow& row) override;

private:
    friend class PopupMenu;
    std::wstring m_caption;
    std::wstring m_shown;  // the caption with its mnemonic, while the menu is open
    bool m_visible = true;
    bool m_enabled = true;
};

class PopupMenu : public Control {
public:
    // Opens the menu at a point of the screen; runs the chosen item's handler and
    // returns the item, or nullptr when the menu was dismissed.
    MenuItem* Popup(int x, int y);
    // The menu as it opens now: the visible items, in order, with their mnemonics.
    UniqueMenu BuildMenu();

protected:
    void Create(Form& form, const ResolvedRow& row) override;
    bool OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    friend class MenuItem;
    bool Owns(const MenuItem* item) const;
    HFONT MenuFont();
    void Measure(MEASUREITEMSTRUCT& measure);
    void Draw(const DRAWITEMSTRUCT& draw);

    std::vector<MenuItem*> m_items;
    std::vector<MenuItem*> m_shown;  // the items of the menu built last, by position
    HMENU m_open = nullptr;
    UniqueFont m_font;
    UINT m_fontDpi = 0;
};

}  // namespace ui
