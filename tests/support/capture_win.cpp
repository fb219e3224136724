/*
 * Reads pixels back from GDI device contexts into plain images and can write such an image to a
 * BMP file. CaptureClient and CaptureScreen borrow a device context and pass it to Capture, which
 * opens a temporary surface, copies the rectangle into it, takes the pixels out and closes it
 * again. A surface owns GDI objects, so a successful OpenSurface needs a matching CloseSurface.
 */
#include "tests/support/capture_win.h"

#include <cstdio>

bool OpenSurface(Surface& s, int w, int h)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    s.dc = CreateCompatibleDC(nullptr);
    s.bitmap = CreateDIBSection(s.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (s.dc == nullptr || s.bitmap == nullptr || bits == nullptr) {
        if (s.bitmap != nullptr)
            DeleteObject(s.bitmap);
        if (s.dc != nullptr)
            DeleteDC(s.dc);
        s = Surface{};
        return false;
    }
    s.kept = SelectObject(s.dc, s.bitmap);
    s.bits = static_cast<std::uint32_t*>(bits);
    s.w = w;
    s.h = h;
    return true;
}

void CloseSurface(Surface& s)
{
    if (s.dc == nullptr)
        return;
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(s.dc, s.kept);
    DeleteObject(s.bitmap);
    DeleteDC(s.dc);
    s = Surface{};
}

void CopyToSurface(Surface& s, HDC source, int x, int y)
{
    BitBlt(s.dc, 0, 0, s.w, s.h, source, x, y, SRCCOPY);
    // GDI may batch its calls; without the flush, bits could be read before the copy has reached
    // them.
    GdiFlush();
}

Image Capture(HDC source, int x, int y, int w, int h)
{
    Image image;
    Surface s;
    if (w <= 0 || h <= 0 || !OpenSurface(s, w, h))
        return image;
    CopyToSurface(s, source, x, y);
    image.w = w;
    image.h = h;
    image.px.assign(s.bits, s.bits + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Clearing the top byte lets pixels compare equal to plain 0x00RRGGBB values.
    for (std::uint32_t& v : image.px)
        v &= 0xFFFFFFu;
    CloseSurface(s);
    return image;
}

Image CaptureClient(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    HDC dc = GetDC(window);
    Image image = Capture(dc, 0, 0, rect.right, rect.bottom);
    ReleaseDC(window, dc);
    return image;
}

Image CaptureScreen(int x, int y, int w, int h)
{
    HDC dc = GetDC(nullptr);
    Image image = Capture(dc, x, y, w, h);
    ReleaseDC(nullptr, dc);
    return image;
}

void SaveBmp(const std::wstring& path, const Image& image)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr)
        return;
    const DWORD pixel_bytes = static_cast<DWORD>(image.px.size() * 4);
    BITMAPFILEHEADER file_header = {};
    file_header.bfType = 0x4D42;  // "BM"
    // The two headers take 14 + 40 = 54 bytes, so a 2 x 3 image has its pixels at 54 and a file
    // size of 54 + 24 = 78.
    file_header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file_header.bfSize = file_header.bfOffBits + pixel_bytes;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = image.w;
    header.biHeight = -image.h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::fwrite(&file_header, sizeof file_header, 1, file);
    std::fwrite(&header, sizeof header, 1, file);
    std::fwrite(image.px.data(), 4, image.px.size(), file);
    std::fclose(file);
}
