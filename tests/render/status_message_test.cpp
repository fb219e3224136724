/*
 * Checks the message that replaces the status line when a paste is refused: its wording per reason
 * and language, how it is shortened to a given width, and how long it stays valid.
 * StatusMessageText and FittedStatusMessageText work on a StatusMessage passed in.
 * ShowStatusMessage stores one in shared state, where StatusLineText picks it up until
 * ClearStatusMessage. StatusMessageOutlived compares the state at showing with the present one, so
 * whatever prepares the hover or the picks has to run before the message is shown.
 */
#include "render/status_message.h"

#include <gtest/gtest.h>

#include <string>

#include "render/status_line.h"
#include "shell/texts.h"
#include "tests/support/test_terrain.h"

namespace {

// The message is shared state too, so it is cleared on both sides of a test; one left standing
// would replace the status line of the next.
class StatusMessageTest : public ::testing::Test {
protected:
    // Also called by hand in the last test, to start each of its cases afresh.
    void SetUp() override
    {
        ResetSharedState();
        SampleTransect(Profile, PointA, PointB, Terrain);
        // Hovering needs a panel to hit: UpdateHover(400) falls halfway between 20 and 780 and so
        // selects a sample.
        ProfileRect = {20, 449, 780, 544};
        UiLanguage = 0;
        ClearStatusMessage();
    }
    void TearDown() override
    {
        ClearStatusMessage();
        UiLanguage = 0;
    }
};

// Reads the status line as the window would. The return type copies the text, which is needed
// because StatusLineText's result lies in the local buffer.
std::wstring Shown()
{
    wchar_t buffer[STATUS_CAPACITY];
    return StatusLineText(buffer);
}

TEST_F(StatusMessageTest, EachReasonHasItsMessage)
{
    // A message is a reason, the name that was not found and the names offered instead; the last
    // two are filled only for UnknownName. The case with 38 x and a surrogate pair has 42 code
    // units, so it must be cut. Keeping 39 units would split the pair, so the whole pair goes and
    // 38 x plus the ellipsis remain, one character under the limit.
    const struct {
        StatusMessage message;
        int language;
        const wchar_t* expected;
    } cases[] = {
        {{PasteRefusal::NoText, L"", {}}, 0, L"Nothing pasted: the clipboard holds no text"},
        {{PasteRefusal::ClipboardBusy, L"", {}}, 0, L"Nothing pasted: another program is using the clipboard"},
        {{PasteRefusal::TooLong, L"", {}}, 0, L"Nothing pasted: the text is longer than 1048576 characters"},
        {{PasteRefusal::NotATransect, L"", {}},
         0,
         L"Nothing pasted: the text is not two points, two feature names or a moment"},
        {{PasteRefusal::LatitudeOutOfRange, L"", {}},
         0,
         L"Nothing pasted: a latitude lies outside \u221290\u00b0 \u2026 90\u00b0"},
        {{PasteRefusal::NoSuchMoment, L"", {}},
         0,
         L"Nothing pasted: the date or time does not exist or lies outside 1900\u20132100"},
        {{PasteRefusal::MomentForm, L"", {}}, 0, L"Nothing pasted: write the moment as 2026-12-18 12:00 UTC"},
        {{PasteRefusal::MomentForm, L"", {}},
         3,
         L"Nichts eingef\u00fcgt: Zeitpunkt so schreiben: 2026-12-18 12:00 UTC"},
        {{PasteRefusal::UnknownName, L"Atlantis", {}}, 0, L"Unknown name \u201cAtlantis\u201d"},
        // A local time the platform could not convert is not a moment that does not exist.
        {{PasteRefusal::LocalTimeNotConverted, L"", {}},
         0,
         L"Nothing pasted: the local time could not be converted; add Z or an offset"},
        {{PasteRefusal::LocalTimeNotConverted, L"", {}},
         3,
         L"Nichts eingef\u00fcgt: Die Ortszeit lie\u00df sich nicht umrechnen; Z oder einen UTC-Versatz "
         L"anf\u00fcgen"},
        {{PasteRefusal::UnknownName, L"Hadley Rille", {L"Rima Hadley", L"Mons Hadley", L"Mons Hadley Delta"}},
         0,
         L"Unknown name \u201cHadley Rille\u201d. Did you mean Rima Hadley, Mons Hadley, Mons Hadley Delta?"},
        {{PasteRefusal::UnknownName, L"Copernicuss", {L"Copernicus"}},
         3,
         L"Unbekannter Name \u201eCopernicuss\u201c. Vielleicht Copernicus?"},
        {{PasteRefusal::UnknownName, L"Copernicuss", {L"Copernicus"}},
         2,
         L"Nom inconnu \u00ab\u00a0Copernicuss\u00a0\u00bb. Peut-\u00eatre Copernicus\u00a0?"},
        {{PasteRefusal::NoText, L"", {}}, 1, L"No se peg\u00f3 nada: el portapapeles no contiene texto"},
        // A long name is cut to 40 characters, the last of them an ellipsis; a character of
        // two code units is never halved.
        {{PasteRefusal::UnknownName, std::wstring(45, L'x'), {}},
         0,
         L"Unknown name \u201cxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026\u201d"},
        {{PasteRefusal::UnknownName, std::wstring(40, L'x'), {}},
         0,
         L"Unknown name \u201cxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u201d"},
        {{PasteRefusal::UnknownName, std::wstring(38, L'x') + L"\xD83C\xDF15" + L"yy", {}},
         0,
         L"Unknown name \u201cxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026\u201d"},
    };
    for (const auto& c : cases) {
        UiLanguage = c.language;
        // The reason is printed as its number, since the texts alone may not tell which case
        // failed.
        EXPECT_EQ(StatusMessageText(c.message), c.expected) << static_cast<int>(c.message.refusal);
    }
}

// A message too wide for its room sheds the names offered from the last, down to one, then
// cuts the quoted name shorter, down to 12 characters; one that fits stays whole. Here
// each character is 10 units wide.
TEST_F(StatusMessageTest, ATooWideMessageIsShortenedToFit)
{
    // The first parameter receives the context given as the last argument of
    // FittedStatusMessageText. This measure needs none, hence the nullptr in the calls below.
    const MessageTextWidth width = [](const void*, const std::wstring& text) {
        return static_cast<std::int32_t>(text.size()) * 10;
    };
    const StatusMessage m = {PasteRefusal::UnknownName, L"Hadley Rille", {L"Rima Hadley", L"Mons Hadley", L"Delta"}};
    const std::wstring whole = L"Unknown name \u201cHadley Rille\u201d. Did you mean Rima Hadley, Mons Hadley, Delta?";
    const std::wstring two = L"Unknown name \u201cHadley Rille\u201d. Did you mean Rima Hadley, Mons Hadley?";
    const std::wstring one = L"Unknown name \u201cHadley Rille\u201d. Did you mean Rima Hadley?";
    const std::int32_t w = static_cast<std::int32_t>(whole.size()) * 10;
    // The limit is inclusive: a text exactly as wide as the room stays whole, and one unit less
    // already costs the last name.
    EXPECT_EQ(FittedStatusMessageText(m, w, width, nullptr), whole);
    EXPECT_EQ(FittedStatusMessageText(m, w - 1, width, nullptr), two);
    EXPECT_EQ(FittedStatusMessageText(m, static_cast<std::int32_t>(two.size()) * 10, width, nullptr), two);
    EXPECT_EQ(FittedStatusMessageText(m, static_cast<std::int32_t>(one.size()) * 10, width, nullptr), one);
    // Then the name: 40 characters, cut by four at a time down to 12.
    const StatusMessage long_name = {PasteRefusal::UnknownName, std::wstring(40, L'x'), {L"Tycho"}};
    // 31 x and the ellipsis make 32 characters, two steps of four below 40. The single name
    // offered stays, because only the quoted name gives way at this stage.
    const std::wstring cut = L"Unknown name \u201c" + std::wstring(31, L'x') + L"\u2026\u201d. Did you mean Tycho?";
    EXPECT_EQ(FittedStatusMessageText(long_name, static_cast<std::int32_t>(cut.size()) * 10, width, nullptr), cut);
    const std::wstring least = L"Unknown name \u201c" + std::wstring(11, L'x') + L"\u2026\u201d. Did you mean Tycho?";
    // A room of 10 holds one character, so the shortest form is returned although it is far too
    // wide. The caller cannot take the result as proof that it fits.
    EXPECT_EQ(FittedStatusMessageText(long_name, 10, width, nullptr), least);
    // Unmeasurable: the whole text.
    const MessageTextWidth fails = [](const void*, const std::wstring&) { return std::int32_t{-1}; };
    // A negative width means the measuring failed. Nothing is shortened then, and all three names
    // stay despite the tiny room.
    EXPECT_EQ(FittedStatusMessageText(m, 10, fails, nullptr), whole);
}

// While shown, the status line reads the message, in the language of the moment; it has
// outlived its moment once the hover, the profile or the two-click state changes.
TEST_F(StatusMessageTest, StandsInTheStatusLineUntilItsTextChanges)
{
    const std::wstring summary = Shown();
    ShowStatusMessage({PasteRefusal::NoText, L"", {}});
    EXPECT_TRUE(StatusMessageShown());
    EXPECT_EQ(Shown(), L"Nothing pasted: the clipboard holds no text");
    UiLanguage = 3;
    // The same message now reads in German without being shown again: what is stored is the
    // reason, and the words are chosen at each reading.
    EXPECT_EQ(Shown(), L"Nichts eingef\u00fcgt: Die Zwischenablage enth\u00e4lt keinen Text");
    UiLanguage = 0;
    EXPECT_FALSE(StatusMessageOutlived());
    ClearStatusMessage();
    EXPECT_EQ(Shown(), summary);
    // With no message shown there is nothing to outlive, so the answer is false and not a leftover
    // of the one just cleared.
    EXPECT_FALSE(StatusMessageOutlived());

    // "before" builds the state in which the message appears, and "change" is the one step that
    // must end it. Both are plain function pointers, so the lambdas cannot capture anything.
    const struct {
        const char* what;
        void (*before)();
        void (*change)();
    } changes[] = {
        {"a hover", [] {}, [] { UpdateHover(400); }},
        {"the hover's end", [] { UpdateHover(400); }, [] { ClearHover(); }},
        {"a first pick", [] {},
         [] {
             PickPoint({1.0, 1.0});
         }},
        {"a second pick",
         [] {
             // The first click comes before the message, so that the change under test is the
             // second one, which completes the pair.
             PickPoint({1.0, 1.0});
         },
         [] {
             PickPoint({2.0, 2.0});
         }},
        {"the same transect placed again", [] {}, [] { PlaceTransect(PointA, PointB); }},
        {"an undo",
         [] {
             // Gives the undo a transect to take back.
             PlaceTransect({1.0, 1.0}, {2.0, 2.0});
         },
         [] { UndoTransect(); }},
    };
    // Placing the same two endpoints again counts as a change as well, so comparing the
    // coordinates alone would not be enough.
    for (const auto& c : changes) {
        // The framework calls SetUp once per test, not per case. Without this call a pick or hover
        // from one case would become the starting state of the next.
        SetUp();
        c.before();
        ShowStatusMessage({PasteRefusal::NotATransect, L"", {}});
        // Checked before the change as well, so that a message that was outlived from the start
        // cannot pass.
        EXPECT_FALSE(StatusMessageOutlived()) << c.what;
        c.change();
        EXPECT_TRUE(StatusMessageOutlived()) << c.what;
    }
    // A view change or a repaint is no reason.
    SetUp();
    ShowStatusMessage({PasteRefusal::NotATransect, L"", {}});
    // Both calls act on the map's view alone and leave the hover, the profile and the picks as
    // they were, so the message must stand.
    ResetView();
    StepView(ArrowKey::Left);
    EXPECT_FALSE(StatusMessageOutlived());
}

}  // namespace
