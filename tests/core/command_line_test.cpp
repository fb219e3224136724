/*
 * Checks by table how the program name is cut off a raw command line and which text counts as the
 * tray switch. Results are compared as narrow strings, so that a mismatch prints as plain text.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/command_line.h"

namespace {

// Keeps the low byte of each unit, which is exact for the ASCII texts compared here. A null
// pointer must not come in, since the loop reads at once.
std::string Narrow(const wchar_t* w)
{
    std::string s;
    for (; *w != L'\0'; ++w)
        s.push_back(static_cast<char>(*w));
    return s;
}

TEST(ArgumentText, FollowsTheProgramName)
{
    const struct {
        const wchar_t* command_line;
        const wchar_t* argument_text;
    } cases[] = {
        {L"Marovik.exe --tray", L"--tray"},
        {L"Marovik.exe", L""},
        {L"", L""},
        {L"Marovik.exe     --tray", L"--tray"},
        {L"Marovik.exe \t\r\n--tray", L"--tray"},
        {L"\"C:\\Program Files\\Marovik\\Marovik.exe\" --tray", L"--tray"},
        {L"\"C:\\Program Files\\Marovik\\Marovik.exe\"--tray", L""},  // a closing quote does not end the name
        {L"C:\\Tools\\Mar\"o v\"ik.exe --tray x", L"--tray x"},
        {L"\"C:\\unclosed quote --tray", L""},
        {L"Marovik.exe --tray ", L"--tray "},
        {L"Marovik.exe \x01\x1F\x20--tray", L"--tray"},  // every character at or below U+0020 is a blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(ArgumentText(c.command_line)), Narrow(c.argument_text)) << Narrow(c.command_line);
    EXPECT_EQ(Narrow(ArgumentText(nullptr)), "");
}

TEST(IsTrayArgument, OnlyTheExactSwitch)
{
    EXPECT_TRUE(IsTrayArgument(L"--tray"));
    // Near misses: blanks, case, length and an em dash in place of the hyphens.
    for (const wchar_t* other : {L"--tray ", L"--TRAY", L"-tray", L"--tra", L"", L"--trayx", L"—tray", L" --tray"})
        EXPECT_FALSE(IsTrayArgument(other)) << Narrow(other);
}

}  // namespace
