#include "exchange/name_paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/gazetteer_fixture.h"

namespace {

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

int LookUps = 0;

bool LookUp(const void* context, const wchar_t* name, std::size_t length, GeoPoint& centre)
{
    ++LookUps;
    const Gazetteer& g = *static_cast<const Gazetteer*>(context);
    const std::int32_t i = FindFeatureByName(g, name, length);
    if (i < 0)
        return false;
    centre = FeatureAt(g, static_cast<std::uint32_t>(i)).centre;
    return true;
}

PastedTransect Parse(const std::wstring& text)
{
    return ParseNamedTransect(text.c_str(), text.size(), LookUp, &Fixture());
}

std::string Ascii(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    return out;
}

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
    };
    for (const auto& c : cases) {
        const PastedTransect p = Parse(c.text);
        ASSERT_TRUE(p.valid) << Ascii(c.text);
        EXPECT_DOUBLE_EQ(p.a.lon, c.a.lon) << Ascii(c.text);
        EXPECT_DOUBLE_EQ(p.a.lat, c.a.lat) << Ascii(c.text);
        EXPECT_DOUBLE_EQ(p.b.lon, c.b.lon) << Ascii(c.text);
        EXPECT_DOUBLE_EQ(p.b.lat, c.b.lat) << Ascii(c.text);
    }
}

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
    };
    for (const std::wstring& text : refused)
        EXPECT_FALSE(Parse(text).valid) << Ascii(text.substr(0, 40));
    EXPECT_FALSE(ParseNamedTransect(nullptr, 0, LookUp, &Fixture()).valid);
    EXPECT_FALSE(ParseNamedTransect(L"Copernicus;Tycho", 16, nullptr, nullptr).valid);
}

// Nothing is looked up until the text has split into two names, so that a text of some
// other kind never loads the names.
TEST(ParseNamedTransect, LooksUpOnlyTwoNames)
{
    LookUps = 0;
    for (const wchar_t* text : {L"Copernicus", L"a; b; c", L"12 34 56 78", L"Copernicus;"})
        Parse(text);
    EXPECT_EQ(LookUps, 0);
    Parse(L"Copernicus - Tycho");
    EXPECT_EQ(LookUps, 2);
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
    EXPECT_EQ(p.a.lon, -180.0);
    EXPECT_EQ(p.b.lon, -180.0);
    EXPECT_FALSE(std::signbit(p.b.lat));
}
