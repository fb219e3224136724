#include "shell/clipboard_win.h"

#include <cstring>
#include <string>

#include "exchange/figure_layout.h"
#include "exchange/moment_paste.h"
#include "exchange/name_paste.h"
#include "exchange/profile_table.h"
#include "exchange/transect_paste.h"
#include "render/figure_win.h"
#include "render/gdi_win.h"
#include "render/status_message.h"
#include "shell/app_state.h"
#include "shell/gazetteer_win.h"
#include "shell/paste_message_win.h"
#include "terrain/light_state.h"
#include "terrain/transect_edit.h"

namespace {

constexpr ULONGLONG CLIPBOARD_PATIENCE_MS = 100;
constexpr DWORD CLIPBOARD_RETRY_MS = 10;

// Another program may have the clipboard open for a moment (clipboard managers read every
// change); a short wait outlasts that without making the window feel stuck.
bool OpenClipboardPatiently(HWND owner)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (OpenClipboard(owner))
            return true;
        if (GetTickCount64() - start >= CLIPBOARD_PATIENCE_MS)
            return false;
        Sleep(CLIPBOARD_RETRY_MS);
    }
}

}  // namespace

bool IsCopyKey(WPARAM key)
{
    if (key != 'C' && key != VK_INSERT)
        return false;
    return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

bool IsPasteKey(WPARAM key)
{
    // The key first, as for the copy keys: every other key passes without a look at the
    // keyboard state.
    if (key == 'V')
        return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
    if (key == VK_INSERT)
        return GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
    return false;
}

namespace {

// The figure as the clipboard takes it: a vector picture and the same picture as a packed
// 24-bit bitmap. Both or neither.
struct CopiedFigure {
    HENHMETAFILE picture;
    HGLOBAL bitmap;
};

// The picture's frame is given in the reference device's hundredths of a millimetre per
// pixel, so that one logical unit is one of its pixels: played into a rectangle of the
// figure's size, the picture is the bitmap again.
HENHMETAFILE MakePicture(HDC reference, const FigureLayout& layout, const ElevationProfile& profile)
{
    const int width_mm = GetDeviceCaps(reference, HORZSIZE);
    const int height_mm = GetDeviceCaps(reference, VERTSIZE);
    const int width_px = GetDeviceCaps(reference, HORZRES);
    const int height_px = GetDeviceCaps(reference, VERTRES);
    if (width_mm <= 0 || height_mm <= 0 || width_px <= 0 || height_px <= 0)
        return nullptr;
    const RECT frame = {0, 0, MulDiv(layout.width, width_mm * 100, width_px),
                        MulDiv(layout.height, height_mm * 100, height_px)};
    const HDC dc = CreateEnhMetaFileW(reference, nullptr, &frame, L"Marovik\0Elevation profile\0");
    if (dc == nullptr)
        return nullptr;
    const bool drawn = DrawProfileFigure(dc, layout, profile);
    const HENHMETAFILE picture = CloseEnhMetaFile(dc);
    if (picture == nullptr) {
        DeleteDC(dc);
        return nullptr;
    }
    if (!drawn) {
        DeleteEnhMetaFile(picture);
        return nullptr;
    }
    return picture;
}

// The figure drawn into a bottom-up 24-bit DIB section selected into dc, then copied into
// a movable block as CF_DIB has it: the header, then the rows. Deletes dc (before the
// section, so that a section left selected is deleted too).
HGLOBAL MakeBitmap(HDC dc, const FigureLayout& layout, const ElevationProfile& profile)
{
    const DWORD stride = (static_cast<DWORD>(layout.width) * 3 + 3) & ~3u;
    BITMAPINFO info = {};
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof header;
    header.biWidth = layout.width;
    header.biHeight = layout.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = stride * static_cast<DWORD>(layout.height);
    void* bits = nullptr;
    const HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool drawn = false;
    if (section != nullptr && bits != nullptr) {
        const HGDIOBJ previous = SelectObject(dc, section);
        if (Selected(previous)) {
            drawn = DrawProfileFigure(dc, layout, profile);
            drawn = Selected(SelectObject(dc, previous)) && drawn;
        }
        drawn = GdiFlush() != FALSE && drawn;
    }
    HGLOBAL block = nullptr;
    if (drawn) {
        block = GlobalAlloc(GMEM_MOVEABLE, sizeof header + header.biSizeImage);
        void* data = block != nullptr ? GlobalLock(block) : nullptr;
        if (data != nullptr) {
            std::memcpy(data, &header, sizeof header);
            std::memcpy(static_cast<char*>(data) + sizeof header, bits, header.biSizeImage);
            GlobalUnlock(block);
        } else if (block != nullptr) {
            GlobalFree(block);
            block = nullptr;
        }
    }
    DeleteDC(dc);
    if (section != nullptr)
        DeleteObject(section);
    return block;
}

// Made before the clipboard is opened, so that it is held no longer than for the table.
// When any call fails, nothing is made and nothing is left over: the table goes alone.
CopiedFigure MakeFigure(const ElevationProfile& profile)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return {nullptr, nullptr};
    // The first copy reads the names; without them the figure is as it was before names.
    FigureLayout layout;
    if (!LayOutFigure(dc, profile, NamesForFigure(PlaceNames(), profile), layout)) {
        DeleteDC(dc);
        return {nullptr, nullptr};
    }
    if (LightOn && ProfileSun.size() == profile.samples.size())
        AddFigureLight(layout, profile, ProfileSun, LightMoment);
    const HENHMETAFILE picture = MakePicture(dc, layout, profile);
    if (picture == nullptr) {
        DeleteDC(dc);
        return {nullptr, nullptr};
    }
    const HGLOBAL bitmap = MakeBitmap(dc, layout, profile);
    if (bitmap == nullptr) {
        DeleteEnhMetaFile(picture);
        return {nullptr, nullptr};
    }
    return {picture, bitmap};
}

}  // namespace

void CopyProfileToClipboard()
{
    if (Profile.samples.empty())
        return;
    const std::wstring text = ProfileTableText(Profile, Terrain.elevation, LightOn ? &ProfileSun : nullptr);
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);

    // Filled before the clipboard is opened, so that it is held as briefly as possible.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr)
        return;
    void* data = GlobalLock(block);
    if (data == nullptr) {
        GlobalFree(block);
        return;
    }
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(block);
    const CopiedFigure figure = MakeFigure(Profile);

    // Once SetClipboardData has taken a handle it belongs to the clipboard; on every other
    // path it is still ours to free. The pictures go only beside the table.
    bool text_taken = false;
    bool picture_taken = false;
    bool bitmap_taken = false;
    if (OpenClipboardPatiently(MainWindow)) {
        if (EmptyClipboard()) {
            text_taken = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
            if (text_taken && figure.picture != nullptr)
                picture_taken = SetClipboardData(CF_ENHMETAFILE, figure.picture) != nullptr;
            if (text_taken && figure.bitmap != nullptr)
                bitmap_taken = SetClipboardData(CF_DIB, figure.bitmap) != nullptr;
        }
        CloseClipboard();
    }
    if (!text_taken)
        GlobalFree(block);
    if (!picture_taken && figure.picture != nullptr)
        DeleteEnhMetaFile(figure.picture);
    if (!bitmap_taken && figure.bitmap != nullptr)
        GlobalFree(figure.bitmap);
}

namespace {

enum class ClipboardRead { Text, NoText, Busy };

// The clipboard's text, at most one character more than a paste looks at (so that a longer
// one is seen to be longer), up to its terminating NUL. Copied out at once, so that the
// clipboard is held only for that. Busy when another program keeps it open; NoText when it
// holds none or it cannot be read.
ClipboardRead ClipboardTextForPaste(std::wstring& text)
{
    text.clear();
    if (!OpenClipboardPatiently(MainWindow))
        return ClipboardRead::Busy;
    ClipboardRead read = ClipboardRead::NoText;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data != nullptr) {
        const SIZE_T available = GlobalSize(data) / sizeof(wchar_t);
        const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
        if (chars != nullptr) {
            const SIZE_T limit = available < PASTE_TEXT_LIMIT + 1 ? available : PASTE_TEXT_LIMIT + 1;
            SIZE_T length = 0;
            while (length < limit && chars[length] != L'\0')
                ++length;
            text.assign(chars, length);
            GlobalUnlock(data);
            read = ClipboardRead::Text;
        }
    }
    CloseClipboard();
    return read;
}

// The message for a refused text: for an unknown name, the name and the features offered
// instead (which reads the names if no paste or copy has yet).
StatusMessage RefusalMessage(const std::wstring& text, const PastedTransect& refused)
{
    StatusMessage message = {refused.refusal, std::wstring(), {}};
    if (refused.refusal != PasteRefusal::UnknownName || refused.name_begin + refused.name_length > text.size())
        return message;
    message.name = text.substr(refused.name_begin, refused.name_length);
    const Gazetteer& names = PlaceNames();
    for (const std::uint32_t i : SuggestFeatures(names, message.name.c_str(), message.name.size()))
        message.suggestions.push_back(FeatureAt(names, i).name);
    return message;
}

enum class LocalConversion { Converted, NoSuchTime, Failed };

// The computer's local time as a moment, by the rules of its time zone's present settings
// (daylight saving included; the platform applies them to every year). A time of the hour
// that the clock skips in spring converts to some instant all the same, one whose local
// time is another: converted back, it shows itself. Of the hour repeated in autumn the
// platform takes the first, in daylight saving time.
LocalConversion LocalTimeToMoment(const CivilTime& c, UtcSeconds& moment)
{
    SYSTEMTIME local = {};
    local.wYear = static_cast<WORD>(c.year);
    local.wMonth = static_cast<WORD>(c.month);
    local.wDay = static_cast<WORD>(c.day);
    local.wHour = static_cast<WORD>(c.hour);
    local.wMinute = static_cast<WORD>(c.minute);
    local.wSecond = static_cast<WORD>(c.second);
    SYSTEMTIME utc = {};
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc))
        return LocalConversion::Failed;
    const CivilTime u = {utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond};
    if (!CivilExists(u))
        return LocalConversion::Failed;
    SYSTEMTIME back = {};
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &back))
        return LocalConversion::Failed;
    if (back.wYear != local.wYear || back.wMonth != local.wMonth || back.wDay != local.wDay ||
        back.wHour != local.wHour || back.wMinute != local.wMinute || back.wSecond != local.wSecond)
        return LocalConversion::NoSuchTime;
    moment = MomentFromCivil(u, 0);
    return LocalConversion::Converted;
}

}  // namespace

PasteMomentResult PasteMomentText(const std::wstring& text)
{
    const PastedMoment pasted = ParseMomentText(text.c_str(), text.size());
    if (pasted.reading == MomentReading::NotMoment)
        return PasteMomentResult::NotMoment;
    if (pasted.reading == MomentReading::NoSuchMoment)
        return PasteMomentResult::NoSuchMoment;
    UtcSeconds moment = pasted.moment;
    if (pasted.local) {
        const LocalConversion conversion = LocalTimeToMoment(pasted.civil, moment);
        if (conversion == LocalConversion::Failed)
            return PasteMomentResult::NotConverted;
        if (conversion == LocalConversion::NoSuchTime || !MomentInRange(moment))
            return PasteMomentResult::NoSuchMoment;
    }
    return SetLightMoment(moment) ? PasteMomentResult::Placed : PasteMomentResult::NoSuchMoment;
}

void PasteTransectFromClipboard()
{
    std::wstring text;
    const ClipboardRead read = ClipboardTextForPaste(text);
    PastedTransect pasted = read == ClipboardRead::Busy
                                ? Refused(PasteRefusal::ClipboardBusy)
                                : ParsePastedTransect(text.c_str(), text.size(), LookUpPlaceName, nullptr);
    if (pasted.valid) {
        PlaceTransect(pasted.a, pasted.b);
        EndPasteMessage();
        return;
    }
    if (read == ClipboardRead::Text) {
        const PasteMomentResult moment = PasteMomentText(text);
        if (moment == PasteMomentResult::Placed) {
            EndPasteMessage();
            return;
        }
        // A moment that cannot be, or cannot be converted, says which, unless the text was
        // read as a transect that says more: a latitude out of range, an unknown name.
        if (moment != PasteMomentResult::NotMoment && pasted.refusal == PasteRefusal::NotATransect)
            pasted.refusal = moment == PasteMomentResult::NotConverted ? PasteRefusal::LocalTimeNotConverted
                                                                       : PasteRefusal::NoSuchMoment;
        // A date or time in another form was meant as a moment, not as a feature's name.
        if (moment == PasteMomentResult::NotMoment &&
            (pasted.refusal == PasteRefusal::NotATransect || pasted.refusal == PasteRefusal::UnknownName) &&
            LooksLikeMoment(text.c_str(), text.size()))
            pasted.refusal = PasteRefusal::MomentForm;
    }
    MessageBeep(MB_ICONWARNING);
    ShowPasteMessage(RefusalMessage(text, pasted));
}
