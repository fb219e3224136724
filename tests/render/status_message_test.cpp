#include "render/status_message.h"

#include <gtest/gtest.h>

#include <string>

#include "render/status_line.h"
#include "shell/texts.h"
#include "tests/support/test_terrain.h"

namespace {

class StatusMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        SampleTransect(Profile, PointA, PointB, Terrain);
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

std::wstring Shown()
{
    wchar_t buffer[STATUS_CAPACITY];
    return StatusLineText(buffer);
}

TEST_F(StatusMessageTest, EachReasonHasItsMessage)
{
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
        {{PasteRefusal::UnknownName, L"Atlantis", {}}, 0, L"No feature is named \u201cAtlantis\u201d"},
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
         L"No feature is named \u201cHadley Rille\u201d. Did you mean Rima Hadley, Mons Hadley, Mons Hadley Delta?"},
        {{PasteRefusal::UnknownName, L"Copernicuss", {L"Copernicus"}},
         3,
         L"Keine Formation hei\u00dft \u201eCopernicuss\u201c. Meinten Sie Copernicus?"},
        {{PasteRefusal::UnknownName, L"Copernicuss", {L"Copernicus"}},
         2,
         L"Aucune formation ne s\u2019appelle \u00ab\u00a0Copernicuss\u00a0\u00bb. Vouliez-vous dire "
         L"Copernicus\u00a0?"},
        {{PasteRefusal::NoText, L"", {}}, 1, L"No se peg\u00f3 nada: el portapapeles no contiene texto"},
        // A long name is cut to 40 characters, the last of them an ellipsis; a character of
        // two code units is never halved.
        {{PasteRefusal::UnknownName, std::wstring(45, L'x'), {}},
         0,
         L"No feature is named \u201cxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026\u201d"},
        {{PasteRefusal::UnknownName, std::wstring(40, L'x'), {}},
         0,
         L"No feature is named \u201cxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u201d"},
        {{PasteRefusal::UnknownName, std::wstring(38, L'x') + L"\xD83C\xDF15" + L"yy", {}},
         0,
         L"No feature is named \u201cxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026\u201d"},
    };
    for (const auto& c : cases) {
        UiLanguage = c.language;
        EXPECT_EQ(StatusMessageText(c.message), c.expected) << static_cast<int>(c.message.refusal);
    }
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
    EXPECT_EQ(Shown(), L"Nichts eingef\u00fcgt: Die Zwischenablage enth\u00e4lt keinen Text");
    UiLanguage = 0;
    EXPECT_FALSE(StatusMessageOutlived());
    ClearStatusMessage();
    EXPECT_EQ(Shown(), summary);
    EXPECT_FALSE(StatusMessageOutlived());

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
             PickPoint({1.0, 1.0});
         },
         [] {
             PickPoint({2.0, 2.0});
         }},
        {"the same transect placed again", [] {}, [] { PlaceTransect(PointA, PointB); }},
        {"an undo",
         [] {
             PlaceTransect({1.0, 1.0}, {2.0, 2.0});
         },
         [] { UndoTransect(); }},
    };
    for (const auto& c : changes) {
        SetUp();
        c.before();
        ShowStatusMessage({PasteRefusal::NotATransect, L"", {}});
        EXPECT_FALSE(StatusMessageOutlived()) << c.what;
        c.change();
        EXPECT_TRUE(StatusMessageOutlived()) << c.what;
    }
    // A view change or a repaint is no reason.
    SetUp();
    ShowStatusMessage({PasteRefusal::NotATransect, L"", {}});
    ResetView();
    StepView(ArrowKey::Left);
    EXPECT_FALSE(StatusMessageOutlived());
}

}  // namespace
