// The resources of a program as the program itself finds them. The command line names the
// relief and elevation files that went into this program ("-" for one left out).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "terrain/load_dataset_win.h"

namespace {

std::string ReliefFile = "-";
std::string ElevationFile = "-";

constexpr WORD LANGUAGE_EN_US = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033

// An unopenable file and an empty one both come back as no bytes, and the dataset test fails on
// either. Binary mode matters on Windows, where text mode would turn CR LF into LF and spoil the
// comparison.
std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    unsigned char block[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    std::fclose(f);
    return bytes;
}

// The raw bytes of a resource of this program in US English, or an empty span.
ByteSpan ResourceBytes(const wchar_t* type, WORD id)
{
    HRSRC found = FindResourceExW(nullptr, type, MAKEINTRESOURCEW(id), LANGUAGE_EN_US);
    if (found == nullptr)
        return {};
    // The pointer leads into the program's own loaded image, so nothing is copied or freed and the
    // span lasts as long as the process.
    const void* data = LockResource(LoadResource(nullptr, found));
    return {static_cast<const std::uint8_t*>(data), SizeofResource(nullptr, found)};
}

// Little-endian, low byte first: the bytes 09 04 give 0x0409. The caller keeps at + 1 inside the
// span; at need not be even.
WORD Word(ByteSpan b, std::size_t at)
{
    return static_cast<WORD>(b[at] | b[at + 1] << 8);
}
DWORD Dword(ByteSpan b, std::size_t at)
{
    // The upper half is widened before the shift, since a WORD is promoted to a signed int and a
    // value such as 0x8000, the top half of WS_POPUP, would be shifted into its sign bit.
    return Word(b, at) | static_cast<DWORD>(Word(b, at + 2)) << 16;
}

// A NUL-terminated UTF-16 string at `at`; `at` moves past it.
std::wstring WideString(ByteSpan b, std::size_t& at)
{
    std::wstring s;
    for (WORD c = Word(b, at); c != 0; c = Word(b, at)) {
        s.push_back(static_cast<wchar_t>(c));
        at += 2;
    }
    // Steps over the terminator too, so an empty string still moves at by 2 and "OK" moves it by
    // 6.
    at += 2;
    return s;
}

// Each dataset takes one of three paths: left out, where neither the resource nor a loaded span
// may exist; embedded with a size other than the expected one, where loading gives an empty span;
// or embedded at the right size, where loading gives the file's bytes.
TEST(Datasets, EachLoadsExactlyAsItWentInOrNotAtAll)
{
    const struct {
        std::uint16_t id;
        std::uint32_t expected_size;
        const std::string& file;
    } datasets[] = {
        {IDR_RELIEF_IMAGE, RELIEF_IMAGE_BYTES, ReliefFile},
        {IDR_ELEVATION_GRID, ELEVATION_GRID_BYTES, ElevationFile},
    };
    for (const auto& d : datasets) {
        SCOPED_TRACE("resource " + std::to_string(d.id) + " from " + d.file);
        const ByteSpan loaded = LoadDataset(d.id, d.expected_size);
        if (d.file == "-") {
            EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(d.id), MAKEINTRESOURCEW(10)), nullptr);
            EXPECT_TRUE(loaded.empty());
            continue;
        }
        const std::vector<unsigned char> file = ReadFile(d.file);
        ASSERT_FALSE(file.empty()) << "cannot read the file";
        const ByteSpan embedded = ResourceBytes(MAKEINTRESOURCEW(10), d.id);
        ASSERT_EQ(embedded.size(), file.size()) << "RCDATA under language 1033";
        if (file.size() != d.expected_size) {
            // Present, but one byte off: refused.
            EXPECT_TRUE(loaded.empty());
            continue;
        }
        ASSERT_EQ(loaded.size(), d.expected_size);
        EXPECT_EQ(loaded.data(), embedded.data());  // the resource memory itself
        EXPECT_EQ(std::memcmp(loaded.data(), file.data(), file.size()), 0);
    }
}

// The group is a 6-byte header, with the type at 2 and the count at 4, followed by one 14-byte
// entry for each image. An entry gives the size of its image at offset 8 and the id of the RT_ICON
// resource holding it at offset 12.
TEST(Icon, GroupOneHoldsNinePngImages)
{
    const ByteSpan group = ResourceBytes(MAKEINTRESOURCEW(14), IDI_MAROVIK);  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(Word(group, 2), 1);  // icons, not cursors
    ASSERT_EQ(Word(group, 4), 9);
    // The exact size, 6 + 9 * 14 = 132, keeps the entry reads below in range: the last entry
    // starts at 118 and ends at 132.
    ASSERT_EQ(group.size(), 6u + 9u * 14u);
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};
    for (int i = 0; i < 9; ++i) {
        const std::size_t entry = 6 + static_cast<std::size_t>(i) * 14;
        const int side = group[entry] == 0 ? 256 : group[entry];
        EXPECT_EQ(side, sizes[i]);
        EXPECT_EQ(group[entry + 1], group[entry]);  // square
        EXPECT_EQ(Word(group, entry + 6), 32) << side << " px: bits per pixel";
        const ByteSpan image = ResourceBytes(MAKEINTRESOURCEW(3), Word(group, entry + 12));  // RT_ICON
        ASSERT_EQ(image.size(), Dword(group, entry + 8));
        // The PNG signature (8 bytes) and the whole IHDR chunk (25) make 33, so the reads at 19
        // and 25 below stay inside the image.
        ASSERT_GT(image.size(), 33u);
        EXPECT_EQ(std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8), 0) << side << " px";
        EXPECT_EQ(image[19], side % 256);  // low byte of the PNG's width
        EXPECT_EQ(image[25], 6) << side << " px: RGBA";
    }
    HANDLE small = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAROVIK), IMAGE_ICON, 16, 16, 0);
    EXPECT_NE(small, nullptr);
    if (small != nullptr)
        DestroyIcon(static_cast<HICON>(small));
}

// Walks the extended dialog template by hand. The first 26 bytes have fixed places; strings of
// varying length follow, so at carries the position and has to advance by exactly what was read,
// or the later checks look at the wrong bytes.
TEST(StartupErrorDialog, TemplateAsDesigned)
{
    const ByteSpan t = ResourceBytes(RT_DIALOG, IDD_STARTUP_ERROR);
    ASSERT_GT(t.size(), 26u);
    EXPECT_EQ(Word(t, 0), 1);  // DIALOGEX
    EXPECT_EQ(Word(t, 2), 0xFFFF);
    EXPECT_EQ(Dword(t, 8), 0u);  // no extended style
    EXPECT_EQ(Dword(t, 12), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    ASSERT_EQ(Word(t, 16), 2);  // controls
    EXPECT_EQ(Word(t, 18), 0);
    EXPECT_EQ(Word(t, 20), 0);
    EXPECT_EQ(Word(t, 22), 238);
    EXPECT_EQ(Word(t, 24), 70);
    std::size_t at = 26;
    EXPECT_EQ(Word(t, at), 0);  // no menu
    at += 2;
    EXPECT_EQ(Word(t, at), 0);  // default class
    at += 2;
    EXPECT_EQ(WideString(t, at), L"Marovik");
    // The font fields follow the title only because the style has DS_SETFONT.
    EXPECT_EQ(Word(t, at), 9);      // point size
    EXPECT_EQ(Word(t, at + 2), 0);  // weight
    EXPECT_EQ(t[at + 4], 0);        // not italic
    EXPECT_EQ(t[at + 5], 1);        // DEFAULT_CHARSET
    at += 6;
    EXPECT_EQ(WideString(t, at), L"Segoe UI");

    const struct {
        DWORD id;
        WORD atom;  // predefined class
        DWORD style;
        WORD x, y, cx, cy;
        const wchar_t* text;
    } controls[] = {
        {IDC_ERROR_TEXT, 0x0082, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 10, 10, 218, 29, L""},
        {IDOK, 0x0080, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 172, 48, 55, 14, L"OK"},
    };
    for (const auto& c : controls) {
        // Each control starts on a 4-byte boundary counted from the start of the template. With
        // the strings expected above, at is 70 after the font name, so the first control starts at
        // (70 + 3) & ~3 = 72.
        at = (at + 3) & ~std::size_t{3};
        ASSERT_LE(at + 24, t.size());
        EXPECT_EQ(Dword(t, at + 4), 0u) << c.id;  // extended style
        EXPECT_EQ(Dword(t, at + 8), c.style) << c.id;
        EXPECT_EQ(Word(t, at + 12), c.x);
        EXPECT_EQ(Word(t, at + 14), c.y);
        EXPECT_EQ(Word(t, at + 16), c.cx);
        EXPECT_EQ(Word(t, at + 18), c.cy);
        EXPECT_EQ(Dword(t, at + 20), c.id);
        at += 24;
        EXPECT_EQ(Word(t, at), 0xFFFF);
        EXPECT_EQ(Word(t, at + 2), c.atom) << c.id;
        at += 4;
        EXPECT_EQ(WideString(t, at), c.text);
        // The word here counts the bytes of creation data after it; with 0 only the count itself
        // is skipped.
        at += 2u + Word(t, at);  // creation data
    }
}

// The version data is read from the program's file into block, and VerQueryValueW hands back
// pointers into that buffer, so block has to outlive the values read through them.
TEST(VersionBlock, NamesTheProgram)
{
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
    EXPECT_EQ(static_cast<const WORD*>(value)[1], 1200);

    const struct {
        const wchar_t* name;
        const wchar_t* text;
    } strings[] = {
        {L"FileDescription", L"Marovik lunar elevation profiler"},
        {L"FileVersion", L"1.0.0"},
        {L"ProductVersion", L"1.0.0"},
        {L"InternalName", L"Marovik"},
        {L"LegalCopyright", L"Copyright (c) The Marovik authors"},  // the line of LICENSE
        {L"ProductName", L"Marovik"},
        {L"OriginalFilename", L"Marovik.exe"},
    };
    for (const auto& s : strings) {
        // The middle part of the key is the translation pair checked above, written in hex:
        // language 0409, then code page 1200 as 04B0.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + s.name;
        ASSERT_TRUE(VerQueryValueW(block.data(), key.c_str(), &value, &length)) << std::string(key.begin(), key.end());
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), s.text);
    }
}

TEST(Manifest, CommonControlsSixOnWindowsTenAndEleven)
{
    const ByteSpan m = ResourceBytes(MAKEINTRESOURCEW(24), 1);  // RT_MANIFEST, process manifest
    ASSERT_FALSE(m.empty());
    const std::string text(m.begin(), m.end());
    EXPECT_NE(text.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has taken its own flags out of argv, so what should be left is the program
    // name and the two files. The exit code 2 differs from the 1 that failing tests give.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RELIEF-FILE|- ELEVATION-FILE|-\n", argv[0]);
        return 2;
    }
    ReliefFile = argv[1];
    ElevationFile = argv[2];
    return RUN_ALL_TESTS();
}
