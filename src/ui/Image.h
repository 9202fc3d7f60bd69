// Image: a picture from a PNG carried as an RCDATA resource, decoded with WIC and
// drawn stretched, proportional and/or centred in its control, following resizes.
// The resource is found when the control is made, but decoded only when the
// control is first painted: a window that is never shown costs no pixels. The
// scaled picture is cached for the current size.
#pragma once

#include "ui/Control.h"
#include "ui/Handles.h"

#include <wincodec.h>

#include <string>
#include <string_view>

namespace ui {

class Image : public Control {
protected:
    void Create(Form& form, const ResolvedRow& row) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Decodes the resource found at creation, once.
    void Decode();
    // Where the picture goes in a client area of that size.
    RECT PlaceIn(SIZE client) const;
    void Paint(HDC dc);
    void ScaleTo(SIZE size);

    ImageFit m_fit{};
    std::wstring m_resource;
    std::string_view m_png;  // the resource's bytes until decoded
    ComPtr<IWICImagingFactory> m_factory;
    ComPtr<IWICBitmapSource> m_picture;  // premultiplied BGRA
    UINT m_width = 0, m_height = 0;
    UniqueBitmap m_scaled;  // the picture at m_scaledSize, a top-down 32-bit DIB
    SIZE m_scaledSize{};
};

}  // namespace ui
