// Pixels read back from a device context: a 32-bit top-down DIB section in a memory
// device context, which tests draw into or copy the screen into, and plain images of
// 0x00RRGGBB pixels taken from it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ kept = nullptr;         // what the memory context held before the bitmap
    std::uint32_t* bits = nullptr;  // w x h pixels, top row first; the top byte is not colour
    int w = 0;
    int h = 0;
};

// False, with nothing held, when the platform gives no such bitmap.
bool OpenSurface(Surface& s, int w, int h);
void CloseSurface(Surface& s);

// The w x h pixels at (x, y) of source into the surface; they can be read when it returns.
void CopyToSurface(Surface& s, HDC source, int x, int y);

struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> px;  // 0x00RRGGBB, top row first
    // 0xFFFFFFFF outside the image: no colour matches it.
    std::uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0xFFFFFFFFu;
        return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    }
};

// An empty image when the rectangle is empty or no bitmap could be made.
Image Capture(HDC source, int x, int y, int w, int h);
Image CaptureClient(HWND window);
Image CaptureScreen(int x, int y, int w, int h);

// A 32-bit BMP file of the image; nothing when the file cannot be made.
void SaveBmp(const std::wstring& path, const Image& image);
