/*
 * Checks how a pasted text naming two features becomes the ends a and b of a transect, and which
 * refusal a text gets otherwise. Most tests hand their text to Parse, which passes a shared
 * gazetteer through the parser's context pointer to LookUp, the callback that turns a name into a
 * centre. LookUp also counts its calls in a global, so that a test can tell how often the parser
 * asked. Tests that need special names build a small gazetteer of their own and pass that as the
 * context instead.
 */
#include "exchange/name_paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gazetteer_fixture.h"

namespace {

// Builds the gazetteer on the first call and returns the same one from then on. The bytes are
// static too and are declared before g, because g is opened from them and must not outlast them.
const Gazetteer& Fixture()
{
    static const std::vector<std::uint8_t> block = GazetteerBlock(FixtureFeatures());
    static const Gazetteer g = [] {
        Gazetteer opened;
        OpenGazetteer({block.data(), block.size()}, opened);
        return opened;
    }();
    return g;
}

// Calls of LookUp since the last reset. It is shared by all tests of the program, so a test that
// reads it has to set it to zero first.
int LookUps = 0;

// The context must point to a Gazetteer, as the cast cannot check it. A name that isn't found
// gives false and leaves centre as it was; the call is counted either way, since the counter goes
// up before the search.
bool LookUp(const void* context, const wchar_t* name, std::size_t length, GeoPoint& centre)
{
    ++LookUps;
    const Gazetteer& g = *static_cast<const Gazetteer*>(context);
    const std::int32_t i = FindFeatureByName(g, name, length);
    if (i < 0)
        return false;
    // The index is known to be non-negative here; cast any earlier, the negative result of a
    // failed search would turn into a huge index.
    centre = FeatureAt(g, static_cast<std::uint32_t>(i)).centre;
    return true;
}

PastedTransect Parse(const std::wstring& text)
{
    return ParseNamedTransect(text.c_str(), text.size(), LookUp, &Fixture());
}

// Makes a text printable for failure messages: whatever lies outside codes 32 to 126 becomes a
// question mark, so a line break or an en dash both show as '?'.
std::string Ascii(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    return out;
}

// Longitude comes first, then latitude, with west and south negative: Copernicus lies at 20.08 W,
// 9.62 N. The values have to agree with the centres in the fixture's features.
constexpr GeoPoint COPERNICUS = {-20.08, 9.62};
constexpr GeoPoint TYCHO = {-11.22, -43.3};
constexpr GeoPoint ABUL_WAFA = {116.63, 0.96};
constexpr GeoPoint MARE_IMBRIUM = {-14.91, 34.72};
constexpr GeoPoint AL_BIRUNI = {92.62, 18.07};

}  // namespace

TEST(ParseNamedTransect, AcceptsTwoNamesWithEverySeparator)
{
    const struct {
        std::wstring text;
        GeoPoint a, b;
    } cases[] = {
        {L"Copernicus \u2013 Tycho", COPERNICUS, TYCHO},
        {L"Copernicus - Tycho", COPERNICUS, TYCHO},
        {L"Copernicus to Tycho", COPERNICUS, TYCHO},
        {L"Copernicus TO Tycho", COPERNICUS, TYCHO},
        {L"Copernicus\nTycho", COPERNICUS, TYCHO},
        {L"Copernicus\r\nTycho\r\n", COPERNICUS, TYCHO},
        {L"\r\nCopernicus\rTycho", COPERNICUS, TYCHO},
        {L"Copernicus\tTycho", COPERNICUS, TYCHO},
        {L"Copernicus;Tycho", COPERNICUS, TYCHO},
        {L"  Copernicus  ;  Tycho  ", COPERNICUS, TYCHO},
        {L"Copernicus\u00a0\u2013\u00a0Tycho", COPERNICUS, TYCHO},
        {L"tycho - copernicus", TYCHO, COPERNICUS},
        {L"abul wafa\nMare Imbrium", ABUL_WAFA, MARE_IMBRIUM},
        {L"ABUL W\u00c1FA \u2013 mare imbrium", ABUL_WAFA, MARE_IMBRIUM},
        {L"Al-Biruni - Tycho", AL_BIRUNI, TYCHO},  // the hyphen inside the name is no separator
        {L"Al-Biruni to Al-Biruni", AL_BIRUNI, AL_BIRUNI},
        {L"Copernicus A; Copernicus", {-18.9, 9.52}, COPERNICUS},
        // A comma or an em dash, with or without blanks; an unspaced hyphen that alone
        // splits the text into two known names.
        {L"Copernicus, Tycho", COPERNICUS, TYCHO},
        {L"Copernicus,Tycho", COPERNICUS, TYCHO},
        {L"Copernicus ,\u00a0Tycho", COPERNICUS, TYCHO},
        {L"Copernicus\u2014Tycho", COPERNICUS, TYCHO},
        {L"Copernicus \u2014 Tycho", COPERNICUS, TYCHO},
        {L"Copernicus\u2014 Tycho", COPERNICUS, TYCHO},
        {L"copernicus-tycho", COPERNICUS, TYCHO},
        {L"Al-Biruni-Tycho", AL_BIRUNI, TYCHO},
        {L"Tycho-Al-Biruni", TYCHO, AL_BIRUNI},
        {L"mare imbrium-abul w\u00e1fa", MARE_IMBRIUM, ABUL_WAFA},
        {L"Al-Biruni, Al-Biruni", AL_BIRUNI, AL_BIRUNI},
    };
    for (const auto& c : cases) {
        const PastedTransect p = Parse(c.text);
        // Ends the whole test at the first refused text, because the ends of an invalid result are
        // not worth comparing.
        ASSERT_TRUE(p.valid) << Ascii(c.text);
        EXPECT_DOUBLE_EQ(p.a.lon, c.a.lon) << Ascii(c.text);
        EXPECT_DOUBLE_EQ(p.a.lat, c.a.lat) << Ascii(c.text);
        EXPECT_DOUBLE_EQ(p.b.lon, c.b.lon) << Ascii(c.text);
        EXPECT_DOUBLE_EQ(p.b.lat, c.b.lat) << Ascii(c.text);
    }
}

// The text with 1100000 trailing blanks starts with a pair that is accepted on its own, so only
// its length can be what refuses it.
TEST(ParseNamedTransect, RefusesAnythingButTwoKnownNames)
{
    const std::wstring refused[] = {
        L"",
        L"  \r\n",
        L"Copernicus",
        L"Copernicus Tycho",
        L"Copernicus\u2013Tycho",  // a dash without blanks joins the names
        L"Copernicus -Tycho",
        L"Copernicus toTycho",
        L"Copernicus; Tycho; Mare Imbrium",
        L"Copernicus\nTycho\nMare Imbrium",
        L"Copernicus\n\nTycho",
        L"Copernicus;",
        L"; Tycho",
        L"Copernicus - Atlantis",
        L"Kopernikus to Tycho",
        L"Copernicus; 9.62 -20.08",
        L"Copernicus; 9.62N 20.08W",
        L"-20.08 9.62; Tycho",
        L"Copernicus 9.62 -20.08; Tycho",
        L"Copernicus - Tycho" + std::wstring(1100000, L' '),
        L"Copernicus;" + std::wstring(PASTED_NAME_LIMIT + 1, L'x'),
        L"Copernicus, Tycho, Mare Imbrium",
        L"Copernicus\u2014Tycho\u2014Mare Imbrium",
        L"Copernicus-Tycho-Mare Imbrium",
        L"Copernicus -Tycho",
        L"Copernicus- Tycho",
        L"-Copernicus-Tycho",
        L"Al-Biruni",  // one name, whose hyphen splits it into no two
    };
    // The message shows just the first 40 characters, as one of the texts is over a million long.
    for (const std::wstring& text : refused)
        EXPECT_FALSE(Parse(text).valid) << Ascii(text.substr(0, 40));
    EXPECT_FALSE(ParseNamedTransect(nullptr, 0, LookUp, &Fixture()).valid);
    // 16 is the full length of the text, 10 + 1 + 5, so the pair itself is complete and the
    // missing callback alone must lead to the refusal.
    EXPECT_FALSE(ParseNamedTransect(L"Copernicus;Tycho", 16, nullptr, nullptr).valid);
}

// Nothing is looked up for a text that cannot be two names (three pieces, an empty one, one
// that starts with no letter), so that a text of some other kind never loads the names. A
// single piece is looked up, to tell one name from an unknown one.
TEST(ParseNamedTransect, LooksUpOnlyWhatCanBeNames)
{
    // Tests run earlier in the same process have already counted calls.
    LookUps = 0;
    for (const wchar_t* text : {L"a; b; c", L"12 34 56 78", L"Copernicus;", L"Copernicus; 12 34", L"-5 Tycho"})
        Parse(text);
    EXPECT_EQ(LookUps, 0);
    Parse(L"Copernicus - Tycho");
    // Counts on from the zero checked above. Exactly two means one look-up for each piece and none
    // for the text as a whole.
    EXPECT_EQ(LookUps, 2);
    LookUps = 0;
    Parse(L"Copernicus");
    EXPECT_EQ(LookUps, 1);
}

// Why a text was refused, and for an unknown name which piece of it.
TEST(ParseNamedTransect, SaysWhyAndWhichNameIsUnknown)
{
    // With two unknown names the first is reported, as for "Kopernikus to Atlantis". Where no
    // hyphen splits a text into two known names, the whole text counts as the unknown name, as for
    // "copernicus-tychoo".
    const struct {
        std::wstring text;
        PasteRefusal why;
        const wchar_t* name;  // the unknown name, for UnknownName
    } cases[] = {
        {L"", PasteRefusal::NoText, nullptr},
        {L"Copernicus - Tycho" + std::wstring(1100000, L' '), PasteRefusal::TooLong, nullptr},
        {L"Copernicus", PasteRefusal::NotATransect, nullptr},
        {L"Copernicus; Tycho; Mare Imbrium", PasteRefusal::NotATransect, nullptr},
        {L"Copernicus; 9.62 -20.08", PasteRefusal::NotATransect, nullptr},
        {L"-20.08 9.62; Tycho", PasteRefusal::NotATransect, nullptr},
        {L"Copernicus;", PasteRefusal::NotATransect, nullptr},
        {L"Hadley Rille", PasteRefusal::UnknownName, L"Hadley Rille"},
        {L"  Atlantis \u2013 Tycho", PasteRefusal::UnknownName, L"Atlantis"},
        {L"Copernicus ,\u00a0 Atlantis\r\n", PasteRefusal::UnknownName, L"Atlantis"},
        {L"Kopernikus to Atlantis", PasteRefusal::UnknownName, L"Kopernikus"},
        {L"copernicus-tychoo", PasteRefusal::UnknownName, L"copernicus-tychoo"},
        {L"Copernicus -Tycho", PasteRefusal::UnknownName, L"Copernicus -Tycho"},
        {L"Copernicus 9.62 -20.08; Tycho", PasteRefusal::UnknownName, L"Copernicus 9.62 -20.08"},
    };
    for (const auto& c : cases) {
        const PastedTransect p = Parse(c.text);
        EXPECT_FALSE(p.valid) << Ascii(c.text.substr(0, 40));
        EXPECT_EQ(p.refusal, c.why) << Ascii(c.text.substr(0, 40));
        // The check of the refusal above does not stop the test, so the reason is tested again
        // before the name's position is used; substr throws if a start lies beyond the text's end.
        if (c.name != nullptr && p.refusal == PasteRefusal::UnknownName) {
            EXPECT_EQ(c.text.substr(p.name_begin, p.name_length), c.name) << Ascii(c.text);
        }
    }
}

// Two of a text's hyphens that both split it into two known names leave it unread.
TEST(ParseNamedTransect, RefusesATextThatTwoHyphensWouldSplit)
{
    // All four names are needed for the conflict: "Ab-Cd-Ef" can be read as Ab and Cd-Ef, or as
    // Ab-Cd and Ef.
    const std::vector<std::uint8_t> block = GazetteerBlock(
        {{L"Ab", 1.0, 1.0, 10.0}, {L"Cd-Ef", 2.0, 2.0, 10.0}, {L"Ab-Cd", 3.0, 3.0, 10.0}, {L"Ef", 4.0, 4.0, 10.0}});
    Gazetteer g;
    // Has to hold before going on, since a gazetteer without names would also make the text below
    // invalid, and for another reason.
    ASSERT_TRUE(OpenGazetteer({block.data(), block.size()}, g));
    const std::wstring text = L"Ab-Cd-Ef";
    const PastedTransect p = ParseNamedTransect(text.c_str(), text.size(), LookUp, &g);
    EXPECT_FALSE(p.valid);
    EXPECT_EQ(p.refusal, PasteRefusal::NotATransect);
    // The counterpart with a single hyphen, which splits in one way only and is therefore read,
    // from longitude 1 to longitude 4.
    const std::wstring one = L"Ab-Ef";
    const PastedTransect q = ParseNamedTransect(one.c_str(), one.size(), LookUp, &g);
    ASSERT_TRUE(q.valid);
    EXPECT_EQ(q.a.lon, 1.0);
    EXPECT_EQ(q.b.lon, 4.0);
}

// Numbers first, then names; the more telling reason of the two.
TEST(ParsePastedTransect, ReadsNumbersOrNamesAndSaysWhy)
{
    // In "0 91 0 0" the second number is a latitude, and 91 exceeds 90. "Hadley Rille" and "Tycho"
    // are both single names, but only the unknown one is reported as such; the known one is just
    // no transect.
    const struct {
        std::wstring text;
        bool valid;
        PasteRefusal why;
    } cases[] = {
        {L"18\u00b0W 7\u00b0N, 9\u00b0E 4\u00b0N", true, PasteRefusal::None},
        {L"Copernicus, Tycho", true, PasteRefusal::None},
        {L"7\u00b0N, 18\u00b0W \u2013 4\u00b0N, 9\u00b0E", true, PasteRefusal::None},
        {L"", false, PasteRefusal::NoText},
        {std::wstring(PASTE_TEXT_LIMIT + 1, L'1'), false, PasteRefusal::TooLong},
        {L"0 91 0 0", false, PasteRefusal::LatitudeOutOfRange},
        {L"18\u00b0W 97\u00b0N, 9\u00b0E 4\u00b0N", false, PasteRefusal::LatitudeOutOfRange},
        {L"1 2 3", false, PasteRefusal::NotATransect},
        {L"18W7N 9E4N", false, PasteRefusal::NotATransect},
        {L"Hadley Rille", false, PasteRefusal::UnknownName},
        {L"Tycho", false, PasteRefusal::NotATransect},
    };
    for (const auto& c : cases) {
        const PastedTransect p = ParsePastedTransect(c.text.c_str(), c.text.size(), LookUp, &Fixture());
        EXPECT_EQ(p.valid, c.valid) << Ascii(c.text.substr(0, 40));
        EXPECT_EQ(p.refusal, c.why) << Ascii(c.text.substr(0, 40));
    }
}

// A centre on the 180th meridian comes back as -180, as a pick would give it.
TEST(ParseNamedTransect, WrapsTheCentresLongitude)
{
    const std::vector<std::uint8_t> block =
        GazetteerBlock({{L"East End", 180.0, 5.0, 10.0}, {L"West End", -180.0, -0.0, 10.0}});
    Gazetteer g;
    ASSERT_TRUE(OpenGazetteer({block.data(), block.size()}, g));
    const std::wstring text = L"East End to West End";
    const PastedTransect p = ParseNamedTransect(text.c_str(), text.size(), LookUp, &g);
    ASSERT_TRUE(p.valid);
    // Compared exactly, because 180 and -180 are the same meridian and only the sign tells whether
    // the longitude was wrapped.
    EXPECT_EQ(p.a.lon, -180.0);
    EXPECT_EQ(p.b.lon, -180.0);
    // The feature's latitude is -0.0, which compares equal to 0.0, so only the sign bit shows that
    // a plain zero came back.
    EXPECT_FALSE(std::signbit(p.b.lat));
}
