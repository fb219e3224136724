// The gazetteer's two look-ups that run while the program is used, each beside a brute-force
// reference over all 9,007 features that gives the same answer (checked before the timings):
// a name found by binary search against a scan that folds every name, and the features that
// the longest path (5761 samples, 180 degrees of arc) crosses against the sampler's own
// samples tested against every feature's circle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_data.h"
#include "terrain/gazetteer.h"
#include "terrain/transect.h"

namespace {

constexpr double DEG = 0.017453292519943295;

// Copernicus to its antipode: the longest path there is, across the near side and the far.
constexpr GeoPoint LONGEST_A = {-20.08, 9.62};
constexpr GeoPoint LONGEST_B = {159.92, -9.62};

const std::vector<std::uint8_t>& RealBlock()
{
    static const std::vector<std::uint8_t> block = [] {
        std::vector<std::uint8_t> b;
        if (std::FILE* f = std::fopen(MAROVIK_GAZETTEER_FILE, "rb")) {
            std::uint8_t buffer[65536];
            std::size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                b.insert(b.end(), buffer, buffer + got);
            std::fclose(f);
        }
        return b;
    }();
    return block;
}

const Gazetteer& Real()
{
    static const Gazetteer g = [] {
        Gazetteer opened;
        OpenGazetteer({RealBlock().data(), RealBlock().size()}, opened);
        return opened;
    }();
    return g;
}

// Names as a user types them: every 97th feature's name in lower case without diacritics
// when it has none to lose, and a few that match nothing.
const std::vector<std::wstring>& Queries()
{
    static const std::vector<std::wstring> queries = [] {
        std::vector<std::wstring> q;
        for (std::uint32_t i = 0; i < Real().count; i += 97) {
            const std::wstring name = FeatureAt(Real(), i).name;
            q.push_back(FoldFeatureName(name.c_str(), name.size()));
        }
        for (const wchar_t* none : {L"Atlantis", L"Copernicus Z", L"zzz", L"  Aaa  "})
            q.push_back(none);
        return q;
    }();
    return queries;
}

std::int32_t FindByScan(const Gazetteer& g, const std::wstring& text)
{
    const std::wstring key = FoldFeatureName(text.c_str(), text.size());
    for (std::uint32_t i = 0; i < g.count; ++i) {
        const std::wstring name = FeatureAt(g, i).name;
        if (FoldFeatureName(name.c_str(), name.size()) == key)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Every feature of at least 5 km against every sample of the sampler's path: entered when a
// sample lies in its circle, at the sample nearest its centre.
void CrossedBySamples(const Gazetteer& g, const ElevationProfile& profile, std::vector<PathCrossing>& out)
{
    out.clear();
    const std::size_t n = profile.samples.size();
    std::vector<double> x(n), y(n), z(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double lon = profile.samples[i].lon * DEG, lat = profile.samples[i].lat * DEG;
        x[i] = std::cos(lat) * std::cos(lon);
        y[i] = std::cos(lat) * std::sin(lon);
        z[i] = std::sin(lat);
    }
    const double step_km = profile.length_km / static_cast<double>(n - 1);
    for (std::uint32_t f = 0; f < g.count; ++f) {
        if (FeatureAt(g, f).diameter_km < CROSSING_MIN_DIAMETER_KM)
            continue;
        double best = -2.0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = x[i] * g.x[f] + y[i] * g.y[f] + z[i] * g.z[f];
            if (d > best) {
                best = d;
                at = i;
            }
        }
        if (best >= g.cos_radius[f])
            out.push_back({f, step_km * static_cast<double>(at)});
    }
    std::stable_sort(out.begin(), out.end(), [&](const PathCrossing& a, const PathCrossing& b) {
        return FeatureAt(g, a.feature).diameter_km > FeatureAt(g, b.feature).diameter_km;
    });
}

const ElevationProfile& LongestProfile()
{
    static const ElevationProfile profile = [] {
        ElevationProfile p;
        SampleTransect(p, LONGEST_A, LONGEST_B, BenchTerrain());
        return p;
    }();
    return profile;
}

void BM_FindFeatureByName(benchmark::State& state)
{
    std::size_t k = 0;
    for (auto _ : state) {
        const std::wstring& q = Queries()[k++ % Queries().size()];
        benchmark::DoNotOptimize(FindFeatureByName(Real(), q.c_str(), q.size()));
    }
}

void BM_FindFeatureByScan(benchmark::State& state)
{
    std::size_t k = 0;
    for (auto _ : state) {
        const std::wstring& q = Queries()[k++ % Queries().size()];
        benchmark::DoNotOptimize(FindByScan(Real(), q));
    }
}

void BM_FeaturesCrossed(benchmark::State& state)
{
    std::vector<PathCrossing> crossings;
    for (auto _ : state) {
        FeaturesCrossed(Real(), LONGEST_A, LONGEST_B, CROSSING_MIN_DIAMETER_KM, crossings);
        benchmark::DoNotOptimize(crossings.data());
        benchmark::ClobberMemory();
    }
    state.counters["crossed"] = static_cast<double>(crossings.size());
}

void BM_FeaturesCrossedBySamples(benchmark::State& state)
{
    std::vector<PathCrossing> crossings;
    for (auto _ : state) {
        CrossedBySamples(Real(), LongestProfile(), crossings);
        benchmark::DoNotOptimize(crossings.data());
        benchmark::ClobberMemory();
    }
    state.counters["crossed"] = static_cast<double>(crossings.size());
}

void BM_FeatureHolding(benchmark::State& state)
{
    std::size_t k = 0;
    for (auto _ : state) {
        const ProfileSample& s = LongestProfile().samples[(k += 37) % LongestProfile().samples.size()];
        benchmark::DoNotOptimize(FeatureHolding(Real(), {s.lon, s.lat}));
    }
}

BENCHMARK(BM_FindFeatureByName);
BENCHMARK(BM_FindFeatureByScan);
BENCHMARK(BM_FeaturesCrossed);
BENCHMARK(BM_FeaturesCrossedBySamples);
BENCHMARK(BM_FeatureHolding);

// Both pairs give the same answers: the same feature for every query, and the same features
// in the same order along the path, each closest approach within half a sample step of the
// sample nearest the centre. Printed for the report; a disagreement stops the run.
bool ReportAgreement()
{
    if (Real().count != 9007) {
        std::printf("the gazetteer %s does not open with 9007 features\n", MAROVIK_GAZETTEER_FILE);
        return false;
    }
    int differing = 0;
    for (const std::wstring& q : Queries())
        differing += FindFeatureByName(Real(), q.c_str(), q.size()) != FindByScan(Real(), q) ? 1 : 0;
    std::printf("agreement lookup queries=%zu differing=%d\n", Queries().size(), differing);

    std::vector<PathCrossing> ours, reference;
    FeaturesCrossed(Real(), LONGEST_A, LONGEST_B, CROSSING_MIN_DIAMETER_KM, ours);
    CrossedBySamples(Real(), LongestProfile(), reference);
    const double step_km = LongestProfile().length_km / static_cast<double>(LongestProfile().samples.size() - 1);
    bool same = ours.size() == reference.size();
    double worst_km = 0.0;
    for (std::size_t i = 0; same && i < ours.size(); ++i) {
        same = ours[i].feature == reference[i].feature;
        worst_km = std::max(worst_km, std::fabs(ours[i].distance_km - reference[i].distance_km));
    }
    same = same && worst_km <= step_km / 2 + 1e-9;
    std::printf("agreement crossings samples=%zu arc_deg=%.3f crossed=%zu reference=%zu same=%d "
                "max_distance_difference_km=%.3f half_step_km=%.3f\n",
                LongestProfile().samples.size(), LongestProfile().length_km / LUNAR_RADIUS_KM / DEG, ours.size(),
                reference.size(), same ? 1 : 0, worst_km, step_km / 2);
    return differing == 0 && same;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!ReportAgreement())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
