#include "terrain/gazetteer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "terrain/sphere.h"
#include "terrain/text_blanks.h"

namespace {

constexpr std::size_t HEADER_BYTES = 16;
constexpr std::size_t RECORD_BYTES = 16;
constexpr std::int64_t MAX_LAT = 9000;  // hundredths of a degree
constexpr std::int64_t MAX_LON = 18000;
constexpr std::uint32_t MAX_DIAMETER = 1000000u;  // 10,000 km, more than the Moon is across

// U+00C0 ... U+017F folded: the lower-case first character of the canonical decomposition,
// or the lower case of a letter that has none (the data tool folds by the same rule).
constexpr std::uint16_t LATIN_FOLD[192] = {
    0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x00E6, 0x0063, 0x0065, 0x0065, 0x0065, 0x0065, 0x0069, 0x0069,
    0x0069, 0x0069, 0x00F0, 0x006E, 0x006F, 0x006F, 0x006F, 0x006F, 0x006F, 0x00D7, 0x00F8, 0x0075, 0x0075, 0x0075,
    0x0075, 0x0079, 0x00FE, 0x00DF, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x00E6, 0x0063, 0x0065, 0x0065,
    0x0065, 0x0065, 0x0069, 0x0069, 0x0069, 0x0069, 0x00F0, 0x006E, 0x006F, 0x006F, 0x006F, 0x006F, 0x006F, 0x00F7,
    0x00F8, 0x0075, 0x0075, 0x0075, 0x0075, 0x0079, 0x00FE, 0x0079, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061, 0x0061,
    0x0063, 0x0063, 0x0063, 0x0063, 0x0063, 0x0063, 0x0063, 0x0063, 0x0064, 0x0064, 0x0111, 0x0111, 0x0065, 0x0065,
    0x0065, 0x0065, 0x0065, 0x0065, 0x0065, 0x0065, 0x0065, 0x0065, 0x0067, 0x0067, 0x0067, 0x0067, 0x0067, 0x0067,
    0x0067, 0x0067, 0x0068, 0x0068, 0x0127, 0x0127, 0x0069, 0x0069, 0x0069, 0x0069, 0x0069, 0x0069, 0x0069, 0x0069,
    0x0069, 0x0131, 0x0133, 0x0133, 0x006A, 0x006A, 0x006B, 0x006B, 0x0138, 0x006C, 0x006C, 0x006C, 0x006C, 0x006C,
    0x006C, 0x0140, 0x0140, 0x0142, 0x0142, 0x006E, 0x006E, 0x006E, 0x006E, 0x006E, 0x006E, 0x0149, 0x014B, 0x014B,
    0x006F, 0x006F, 0x006F, 0x006F, 0x006F, 0x006F, 0x0153, 0x0153, 0x0072, 0x0072, 0x0072, 0x0072, 0x0072, 0x0072,
    0x0073, 0x0073, 0x0073, 0x0073, 0x0073, 0x0073, 0x0073, 0x0073, 0x0074, 0x0074, 0x0074, 0x0074, 0x0167, 0x0167,
    0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0075, 0x0077, 0x0077,
    0x0079, 0x0079, 0x0079, 0x007A, 0x007A, 0x007A, 0x007A, 0x007A, 0x007A, 0x017F,
};

std::uint32_t FoldChar(std::uint32_t c)
{
    if (c >= L'A' && c <= L'Z')
        return c + (L'a' - L'A');
    if (c >= 0xC0 && c <= 0x17F)
        return LATIN_FOLD[c - 0xC0];
    return c;
}

// A combining mark of U+0300 ... U+036F: some sources write "Ande\u030Cl" for "Anděl".
bool IsCombiningMark(std::uint32_t c)
{
    return c >= 0x300 && c <= 0x36F;
}

// The right and left single quotation marks and the modifier letter apostrophe, which word
// processors and web pages put where a name has its apostrophe (d'Alembert).
std::uint32_t PlainApostrophe(std::uint32_t c)
{
    return c == 0x2019 || c == 0x2018 || c == 0x2BC ? 0x27 : c;
}

// Left out of a folded name, or folded into the one space of a run of blanks.
bool SkippedInFold(std::uint32_t c)
{
    return IsCombiningMark(c) || IsBlank(static_cast<wchar_t>(c));
}

// The folded form of a name, one code unit at a time, without building it: combining marks
// dropped, blanks around the name left out and each run of blanks inside it (marks between
// them included) one space, the apostrophes as one, then every unit by FoldChar. The data
// tool folds by the same rule (fold_name). Units is anything that gives a name's i-th
// code unit, of the block or of a pasted text.
template <typename Units>
struct FoldCursor {
    Units units;
    std::size_t at;
    std::size_t end;
};

template <typename Units>
FoldCursor<Units> StartFold(Units units, std::size_t length)
{
    FoldCursor<Units> f{units, 0, length};
    while (f.at < f.end && SkippedInFold(f.units(f.at)))
        ++f.at;
    while (f.end > f.at && SkippedInFold(f.units(f.end - 1)))
        --f.end;
    return f;
}

// The next folded unit, or -1 after the last.
template <typename Units>
std::int64_t NextFolded(FoldCursor<Units>& f)
{
    while (f.at < f.end) {
        const std::uint32_t c = f.units(f.at++);
        if (IsCombiningMark(c))
            continue;
        if (IsBlank(static_cast<wchar_t>(c))) {
            // The run cannot reach the end, which StartFold left on a unit that stays.
            while (SkippedInFold(f.units(f.at)))
                ++f.at;
            return L' ';
        }
        return FoldChar(PlainApostrophe(c));
    }
    return -1;
}

std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t ReadI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(ReadU32(p));
}

std::uint16_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

const std::uint8_t* Record(const Gazetteer& g, std::uint32_t i)
{
    return g.block.data() + HEADER_BYTES + static_cast<std::size_t>(i) * RECORD_BYTES;
}

std::uint32_t NameUnits(ByteSpan block)
{
    return ReadU32(block.data() + 8);
}

// Code units [start, end) of a record's name, of a block whose offsets are known good.
struct NameRange {
    const std::uint8_t* units;
    std::size_t length;
};

NameRange NameOf(ByteSpan block, std::uint32_t count, std::uint32_t i)
{
    const std::uint8_t* names = block.data() + HEADER_BYTES + static_cast<std::size_t>(count) * RECORD_BYTES;
    const std::uint8_t* record = block.data() + HEADER_BYTES + static_cast<std::size_t>(i) * RECORD_BYTES;
    const std::uint32_t start = ReadU32(record + 12);
    const std::uint32_t end = i + 1 < count ? ReadU32(record + RECORD_BYTES + 12) : NameUnits(block);
    return {names + static_cast<std::size_t>(start) * 2, static_cast<std::size_t>(end - start)};
}

struct BlockUnits {
    const std::uint8_t* units;
    std::uint32_t operator()(std::size_t i) const { return ReadU16(units + 2 * i); }
};

struct TextUnits {
    const wchar_t* text;
    std::uint32_t operator()(std::size_t i) const { return static_cast<std::uint32_t>(text[i]); }
};

// <0, 0 or >0 as the first folded name compares with the second, code unit by code unit.
template <typename A, typename B>
int CompareFolded(FoldCursor<A> a, FoldCursor<B> b)
{
    for (;;) {
        const std::int64_t x = NextFolded(a);
        const std::int64_t y = NextFolded(b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x < 0)
            return 0;
    }
}

FoldCursor<BlockUnits> Folded(NameRange name)
{
    return StartFold(BlockUnits{name.units}, name.length);
}

double DiameterKm(const Gazetteer& g, std::uint32_t i)
{
    return static_cast<double>(ReadU32(Record(g, i) + 8)) / 100.0;
}

}  // namespace

bool OpenGazetteer(ByteSpan block, Gazetteer& out)
{
    out = Gazetteer{};
    if (block.size() < HEADER_BYTES)
        return false;
    const std::uint8_t* p = block.data();
    if (p[0] != 'M' || p[1] != 'G' || p[2] != 'Z' || p[3] != '1' || ReadU32(p + 12) != 0)
        return false;
    const std::uint64_t count = ReadU32(p + 4);
    const std::uint64_t units = ReadU32(p + 8);
    if (count == 0 || HEADER_BYTES + count * RECORD_BYTES + units * 2 != block.size())
        return false;
    const auto n = static_cast<std::uint32_t>(count);

    // Every record's fields and name before any name is read through its offsets.
    std::uint32_t previous_start = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* r = p + HEADER_BYTES + static_cast<std::size_t>(i) * RECORD_BYTES;
        const std::int64_t lat = ReadI32(r);
        const std::int64_t lon = ReadI32(r + 4);
        const std::uint32_t start = ReadU32(r + 12);
        if (lat < -MAX_LAT || lat > MAX_LAT || lon < -MAX_LON || lon > MAX_LON || ReadU32(r + 8) > MAX_DIAMETER)
            return false;
        if ((i == 0 && start != 0) || (i > 0 && start <= previous_start) || start >= units)
            return false;
        previous_start = start;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const NameRange name = NameOf(block, n, i);
        // A name with blanks around it could never be found: look-ups trim them.
        if (IsBlank(static_cast<wchar_t>(ReadU16(name.units))) ||
            IsBlank(static_cast<wchar_t>(ReadU16(name.units + 2 * (name.length - 1)))))
            return false;
        for (std::size_t k = 0; k < name.length; ++k) {
            const std::uint16_t c = ReadU16(name.units + 2 * k);
            if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF))
                return false;
        }
        if (i > 0 && CompareFolded(Folded(NameOf(block, n, i - 1)), Folded(name)) >= 0)
            return false;
    }

    out.block = block;
    out.count = n;
    out.x.resize(n);
    out.y.resize(n);
    out.z.resize(n);
    out.cos_radius.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const GazetteerFeature f = FeatureAt(out, i);
        const Vec3 c = UnitVector(f.centre);
        out.x[i] = c.x;
        out.y[i] = c.y;
        out.z[i] = c.z;
        out.cos_radius[i] = std::cos(f.diameter_km * 0.5 / LUNAR_RADIUS_KM);
    }
    return true;
}

std::wstring FoldFeatureName(const wchar_t* text, std::size_t length)
{
    std::wstring folded;
    if (text == nullptr)
        return folded;
    FoldCursor<TextUnits> cursor = StartFold(TextUnits{text}, length);
    for (std::int64_t c = NextFolded(cursor); c >= 0; c = NextFolded(cursor))
        folded.push_back(static_cast<wchar_t>(c));
    return folded;
}

std::int32_t FindFeatureByName(const Gazetteer& g, const wchar_t* text, std::size_t length)
{
    if (text == nullptr || g.count == 0)
        return -1;
    const FoldCursor<TextUnits> key = StartFold(TextUnits{text}, length);
    if (key.at == key.end)
        return -1;
    std::uint32_t low = 0;
    std::uint32_t high = g.count;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        const int c = CompareFolded(Folded(NameOf(g.block, g.count, mid)), key);
        if (c == 0)
            return static_cast<std::int32_t>(mid);
        if (c < 0)
            low = mid + 1;
        else
            high = mid;
    }
    return -1;
}

GazetteerFeature FeatureAt(const Gazetteer& g, std::uint32_t i)
{
    const std::uint8_t* r = Record(g, i);
    const NameRange range = NameOf(g.block, g.count, i);
    GazetteerFeature f;
    f.name.resize(range.length);
    for (std::size_t k = 0; k < range.length; ++k)
        f.name[k] = static_cast<wchar_t>(ReadU16(range.units + 2 * k));
    f.centre = {static_cast<double>(ReadI32(r + 4)) / 100.0, static_cast<double>(ReadI32(r)) / 100.0};
    f.diameter_km = static_cast<double>(ReadU32(r + 8)) / 100.0;
    return f;
}

std::int32_t FeatureHolding(const Gazetteer& g, GeoPoint point)
{
    const Vec3 p = UnitVector(point);
    std::int32_t best = -1;
    std::uint32_t best_diameter = 0;
    for (std::uint32_t i = 0; i < g.count; ++i) {
        if (p.x * g.x[i] + p.y * g.y[i] + p.z * g.z[i] < g.cos_radius[i])
            continue;
        const std::uint32_t d = ReadU32(Record(g, i) + 8);
        if (best < 0 || d < best_diameter) {
            best = static_cast<std::int32_t>(i);
            best_diameter = d;
        }
    }
    return best;
}

void FeaturesCrossed(const Gazetteer& g, GeoPoint A, GeoPoint B, double min_diameter_km, std::vector<PathCrossing>& out)
{
    out.clear();
    // The arc as SampleTransect walks it: from a along the unit tangent t, theta radians.
    const GreatCircleArc arc = ArcBetween(A, B);
    const Vec3 a = arc.a;
    const Vec3 t = arc.t;
    const double theta = arc.theta;
    const double cos_theta = std::cos(theta);
    const double sin_theta = std::sin(theta);

    for (std::uint32_t i = 0; i < g.count; ++i) {
        if (DiameterKm(g, i) < min_diameter_km)
            continue;
        const double ca = a.x * g.x[i] + a.y * g.y[i] + a.z * g.z[i];
        const double ct = t.x * g.x[i] + t.y * g.y[i] + t.z * g.z[i];
        const double cr = g.cos_radius[i];
        // Farther from the whole great circle than the radius: the arc cannot enter.
        if (cr > 0.0 && ca * ca + ct * ct < cr * cr)
            continue;
        // cos of the distance to the point at arc angle sigma is ca cos sigma + ct sin sigma,
        // largest at sigma = atan2(ct, ca); off the arc, at the nearer end.
        double sigma = std::atan2(ct, ca);
        double nearest = std::hypot(ca, ct);
        if (sigma < 0.0 || sigma > theta) {
            const double at_b = ca * cos_theta + ct * sin_theta;
            sigma = ca >= at_b ? 0.0 : theta;
            nearest = ca >= at_b ? ca : at_b;
        }
        if (nearest >= cr)
            out.push_back({i, sigma * LUNAR_RADIUS_KM});
    }
    std::sort(out.begin(), out.end(), [&](const PathCrossing& x, const PathCrossing& y) {
        const std::uint32_t dx = ReadU32(Record(g, x.feature) + 8);
        const std::uint32_t dy = ReadU32(Record(g, y.feature) + 8);
        return dx != dy ? dx > dy : x.feature < y.feature;
    });
}

namespace {

bool IsWordBreak(wchar_t c)
{
    return IsBlank(c) || c == L'-';
}

std::vector<std::wstring> WordsOf(const std::wstring& folded)
{
    std::vector<std::wstring> words;
    std::size_t at = 0;
    while (at < folded.size()) {
        while (at < folded.size() && IsWordBreak(folded[at]))
            ++at;
        std::size_t end = at;
        while (end < folded.size() && !IsWordBreak(folded[end]))
            ++end;
        if (end > at)
            words.push_back(folded.substr(at, end - at));
        at = end;
    }
    return words;
}

bool IsFoldedLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ||
           (c >= static_cast<wchar_t>(0xDF) && c <= static_cast<wchar_t>(0x24F) && c != static_cast<wchar_t>(0xF7));
}

std::size_t LetterCount(const std::wstring& folded)
{
    return static_cast<std::size_t>(std::count_if(folded.begin(), folded.end(), IsFoldedLetter));
}

// The generic terms of the IAU's lunar feature types, singular and plural, folded: half the
// names that hold a word hold one of these, so sharing one says nothing of the feature
// meant. "crater" is no part of any name, but people write it.
constexpr const wchar_t* FEATURE_TYPE_WORDS[] = {
    L"catena",       L"catenae", L"crater", L"craters", L"dorsa", L"dorsum",  L"lacus",    L"mare",
    L"maria",        L"mons",    L"montes", L"oceanus", L"palus", L"paludes", L"planitia", L"promontoria",
    L"promontorium", L"rima",    L"rimae",  L"rupes",   L"sinus", L"vallis",  L"valles",
};

// A word that tells one feature from others: not a feature type's term, and more than a
// single letter or an initial ("A", "J.").
bool IsTellingWord(const std::wstring& folded_word)
{
    if (LetterCount(folded_word) < 2)
        return false;
    return std::none_of(std::begin(FEATURE_TYPE_WORDS), std::end(FEATURE_TYPE_WORDS),
                        [&](const wchar_t* term) { return folded_word == term; });
}

std::wstring FoldedNameAt(const Gazetteer& g, std::uint32_t i)
{
    const std::wstring name = FeatureAt(g, i).name;
    return FoldFeatureName(name.c_str(), name.size());
}

}  // namespace

std::size_t EditDistanceUpTo(const std::wstring& a, const std::wstring& b, std::size_t max)
{
    const std::size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > max)
        return max + 1;
    // One row of the table at a time; a row whose every entry exceeds max ends the search.
    std::vector<std::size_t> row(m + 1), next(m + 1);
    for (std::size_t j = 0; j <= m; ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        next[0] = i;
        std::size_t smallest = next[0];
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t substitute = row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            next[j] = std::min({substitute, row[j] + 1, next[j - 1] + 1});
            smallest = std::min(smallest, next[j]);
        }
        if (smallest > max)
            return max + 1;
        row.swap(next);
    }
    return std::min(row[m], max + 1);
}

std::vector<std::uint32_t> SuggestFeatures(const Gazetteer& g, const wchar_t* text, std::size_t length,
                                           std::size_t limit)
{
    std::vector<std::uint32_t> found;
    const std::wstring key = FoldFeatureName(text, length);
    if (g.count == 0 || limit == 0 || LetterCount(key) < MIN_SUGGESTION_LETTERS)
        return found;
    std::vector<std::wstring> words = WordsOf(key);
    words.erase(std::remove_if(words.begin(), words.end(), [](const std::wstring& w) { return !IsTellingWord(w); }),
                words.end());
    std::vector<std::uint32_t> near, sharing;
    for (std::uint32_t i = 0; i < g.count; ++i) {
        const std::wstring name = FoldedNameAt(g, i);
        if (EditDistanceUpTo(key, name, MAX_SUGGESTION_EDITS) <= MAX_SUGGESTION_EDITS) {
            near.push_back(i);
            continue;
        }
        if (words.empty())
            continue;
        const std::vector<std::wstring> name_words = WordsOf(name);
        const bool shares = std::any_of(name_words.begin(), name_words.end(), [&](const std::wstring& w) {
            return IsTellingWord(w) && std::find(words.begin(), words.end(), w) != words.end();
        });
        if (shares)
            sharing.push_back(i);
    }
    const auto larger_first = [&](std::uint32_t x, std::uint32_t y) {
        return ReadU32(Record(g, x) + 8) > ReadU32(Record(g, y) + 8);
    };
    std::stable_sort(near.begin(), near.end(), larger_first);
    std::stable_sort(sharing.begin(), sharing.end(), larger_first);
    found = std::move(near);
    found.insert(found.end(), sharing.begin(), sharing.end());
    if (found.size() > limit)
        found.resize(limit);
    return found;
}
