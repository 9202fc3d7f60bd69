// Unit2: the poster window (TForm2).
#include "app/Unit2.h"

// Holds the poster window's global pointer, null at start, and the constant design that describes
// the window and its one image.
TForm2* Form2 = nullptr;

// The image's bounds repeat the 547 by 411 client size, matching its client alignment.
const ui::Design<TForm2> TForm2::kDesign{
    .form =
        {
            .caption = L"",
            .clientWidth96 = 547,
            .clientHeight96 = 411,
            .border = ui::BorderStyle::Sizeable,
            .borderIcons = ui::kDefaultBorderIcons,
            .style = ui::fsNormal,
            .position = ui::FormPosition::DesktopCenter,
            .visible = false,
        },
    .controls =
        {
            {.control = &TForm2::Image1,
             .bounds = {0, 0, 547, 411},
             .align = ui::Align::Client,
             .resource = L"POSTER",
             .fit = {.stretch = true, .proportional = true, .center = true}},
        },
};
