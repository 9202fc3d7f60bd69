// Design tables: a form's settings and its control rows as data. A form class T
// declares its controls as members and a `static const ui::Design<T> kDesign`;
// each row names its control by member pointer (which gives its name and its kind),
// its place in 96-dpi units, text, state, colours and the member function bound to
// its one event. Application::CreateForm resolves the rows against the new form
// object and Form builds the windows from them. Not here: any behaviour.
//
//   class TForm3 : public ui::Form {
//   public:
//       ui::CheckBox CheckBox1;
//       ui::Timer Timer1;
//       void CheckBox1Click();
//       void Timer1Timer();
//       static const ui::Design<TForm3> kDesign;
//   };
//   const ui::Design<TForm3> TForm3::kDesign{
//       .form = {.caption = L"Alarm Clock", .clientWidth96 = 322, .clientHeight96 = 153,
//                .border = ui::BorderStyle::Single, .borderIcons = ui::biSystemMenu},
//       .controls = {
//           {.control = &TForm3::CheckBox1, .bounds = {128, 8, 97, 17}, .text = L"Enabled",
//            .onEvent = &TForm3::CheckBox1Click},
//           {.control = &TForm3::Timer1, .enabled = false, .onEvent = &TForm3::Timer1Timer,
//            .interval = 1000},
//       }};
#pragma once

#include <windows.h>

#include <concepts>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace ui {

class Control;

enum class BorderStyle { Sizeable, Single, SizeToolWin };

// Title-bar buttons. Minimize and maximize need the system menu to show at all.
enum BorderIcon : unsigned { biSystemMenu = 1u, biMinimize = 2u, biMaximize = 4u };
inline constexpr unsigned kDefaultBorderIcons = biSystemMenu | biMinimize | biMaximize;

enum class FormStyle { Normal, StayOnTop };
inline constexpr FormStyle fsNormal = FormStyle::Normal;
inline constexpr FormStyle fsStayOnTop = FormStyle::StayOnTop;

// Where a form appears when first shown: at its designed place, or centred on the
// rectangle spanning all monitors (kept within its left and top edges), or on one
// monitor where that would put it across two (see PlacementRule.h).
enum class FormPosition { Designed, DesktopCenter };

// Docking: none (designed place), to the bottom edge at full width (stacked in the
// order of their designed tops), or filling what is left of the client area.
enum class Align { None, Bottom, Client };
enum class TextAlign { Left, Center, Right };

// A colour from the design; unset means "the theme's, or the system's".
struct Color {
    COLORREF rgb = 0;
    bool set = false;
};
constexpr Color Rgb(int red, int green, int blue) {
    return {static_cast<COLORREF>(red | (green << 8) | (blue << 16)), true};
}

struct Bounds96 {
    int left = 0, top = 0, width = 0, height = 0;
};

// The font of a form and its controls.
struct DesignFont {
    const wchar_t* face = L"Tahoma";
    int height96 = -11;  // 8 pt at 96 dpi
};

// A date and time of day as the design gives it (and as the time picker holds it).
struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};
SYSTEMTIME ToSystemTime(const DateTime& value);
DateTime FromSystemTime(const SYSTEMTIME& value);

// How an image is drawn into its control (all off: at its own size, top left).
struct ImageFit {
    bool stretch = false;
    bool proportional = false;
    bool center = false;
};

struct FormSettings {
    const wchar_t* caption = L"";
    int clientWidth96 = 0, clientHeight96 = 0;
    int left96 = 0, top96 = 0;  // for FormPosition::Designed
    BorderStyle border = BorderStyle::Sizeable;
    unsigned borderIcons = kDefaultBorderIcons;
    FormStyle style = fsNormal;
    FormPosition position = FormPosition::DesktopCenter;
    bool visible = false;
    Color color{};  // background
    Color textColor{};
    DesignFont font{};
};

template <class F> using Handler = void (F::*)();

// Names one control member of F: `&TForm3::CheckBox1`. Kept as the member pointer's
// bytes and a resolver for its type, so that a row stays a plain aggregate.
template <class F> class Slot {
public:
    constexpr Slot() noexcept = default;
    template <std::derived_from<Control> C> Slot(C F::*member) noexcept : m_resolve(&ResolveAs<C>) {
        static_assert(sizeof member <= sizeof m_member);
        std::memcpy(m_member, &member, sizeof member);
    }
    Control* Resolve(F& form) const { return m_resolve ? m_resolve(form, m_member) : nullptr; }

private:
    template <class C> static Control* ResolveAs(F& form, const unsigned char* bytes) {
        C F::*member = nullptr;
        std::memcpy(&member, bytes, sizeof member);
        return &(form.*member);
    }

    Control* (*m_resolve)(F&, const unsigned char*) = nullptr;
    unsigned char m_member[2 * sizeof(void*)] = {};
};

// The one design row type. A design table names controls and handlers by member
// pointers of its form class (DesignBinding<F>); the form layer reads the same row
// resolved against one form object (ResolvedBinding): the control itself and a
// ready-to-run handler. Every other field is the same in both.
template <class Binding> struct BasicRow {
    typename Binding::ControlRef control{};
    Bounds96 bounds{};
    const wchar_t* text = L"";
    Align align = Align::None;
    TextAlign textAlign = TextAlign::Left;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    Color color{};
    Color textColor{};
    typename Binding::HandlerRef onEvent{};  // click, change or tick, by kind
    typename Binding::ControlRef link{};     // menu item: its menu; tray icon: its popup menu
    unsigned interval = 0;                   // timer, milliseconds
    DateTime dateTime{};                     // time picker
    const wchar_t* resource = nullptr;       // image: name of an RCDATA resource holding a PNG
    ImageFit fit{};
    int tabOrder = -1;  // -1: the order of the rows

    // The same row with its control and handlers bound through `bind`.
    template <class Other, class Bind> BasicRow<Other> Rebind(const Bind& bind) const {
        return {bind.BindControl(control),
                bounds,
                text ? text : L"",
                align,
                textAlign,
                enabled,
                visible,
                checked,
                color,
                textColor,
                bind.BindHandler(onEvent),
                bind.BindControl(link),
                interval,
                dateTime,
                resource,
                fit,
                tabOrder};
    }
};

template <class F> struct DesignBinding {
    using ControlRef = Slot<F>;
    using HandlerRef = Handler<F>;
};

struct ResolvedBinding {
    using ControlRef = Control*;
    using HandlerRef = std::function<void()>;
};

template <class F> using Row = BasicRow<DesignBinding<F>>;
using ResolvedRow = BasicRow<ResolvedBinding>;

template <class F> struct Design {
    FormSettings form;
    Handler<F> onCreate = nullptr;
    std::vector<Row<F>> controls{};
};

template <class F> std::function<void()> Bind(F& form, Handler<F> handler) {
    if (!handler) return {};
    return [&form, handler] { (form.*handler)(); };
}

template <class F> std::vector<ResolvedRow> ResolveRows(const Design<F>& design, F& form) {
    struct Binder {
        F& form;
        Control* BindControl(const Slot<F>& slot) const { return slot.Resolve(form); }
        std::function<void()> BindHandler(Handler<F> handler) const { return Bind(form, handler); }
    } binder{form};
    std::vector<ResolvedRow> rows;
    rows.reserve(design.controls.size());
    for (const Row<F>& row : design.controls) rows.push_back(row.template Rebind<ResolvedBinding>(binder));
    return rows;
}

}  // namespace ui
