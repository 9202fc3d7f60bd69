// Image: a picture from a PNG carried as an RCDATA resource, decoded with WIC and
// drawn stretched, proportional and/or centred in its control, following resizes.
// The scaled picture is cached for the current size.
#pragma once

#include "ui/Control.h"
#include "ui/Handles.h"

#include <wincodec.h>

namespace ui {

class Image : public Control {
public:
    // Loads the picture from the RCDATA resource of that name (a PNG file).
    void LoadFromResource(const wchar_t* name);
    // Where the picture goes in a client area of that size.
    RECT PlaceIn(SIZE client) const;

protected:
    void Create(Form& form, const ResolvedRow& row) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
    void ScaleTo(SIZE size);

    ImageFit m_fit{};
    ComPtr<IWICImagingFactory> m_factory;
    ComPtr<IWICBitmapSource> m_picture;  // premultiplied BGRA
    UINT m_width = 0, m_height = 0;
    UniqueBitmap m_scaled;  // the picture at m_scaledSize, a top-down 32-bit DIB
    SIZE m_scaledSize{};
};

}  // namespace ui
