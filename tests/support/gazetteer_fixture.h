// Small gazetteer blocks in the layout of resource 103, made in memory for the tests and the
// fuzzer from a list of features in any order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/gazetteer.h"

struct FixtureFeature {
    std::wstring name;
    double lon;
    double lat;
    double diameter_km;
};

inline void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The block of these features, in the order of their folded names (the order the program
// needs; two that fold alike stay as given, which the program refuses).
inline std::vector<std::uint8_t> GazetteerBlock(std::vector<FixtureFeature> features)
{
    std::stable_sort(features.begin(), features.end(), [](const FixtureFeature& a, const FixtureFeature& b) {
        return FoldFeatureName(a.name.c_str(), a.name.size()) < FoldFeatureName(b.name.c_str(), b.name.size());
    });
    std::vector<std::uint8_t> b = {'M', 'G', 'Z', '1'};
    std::uint32_t units = 0;
    for (const FixtureFeature& f : features)
        units += static_cast<std::uint32_t>(f.name.size());
    PutU32(b, static_cast<std::uint32_t>(features.size()));
    PutU32(b, units);
    PutU32(b, 0);
    std::uint32_t start = 0;
    for (const FixtureFeature& f : features) {
        PutU32(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(f.lat * 100.0))));
        PutU32(b, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(f.lon * 100.0))));
        PutU32(b, static_cast<std::uint32_t>(std::lround(f.diameter_km * 100.0)));
        PutU32(b, start);
        start += static_cast<std::uint32_t>(f.name.size());
    }
    for (const FixtureFeature& f : features)
        for (const wchar_t c : f.name) {
            b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(c) & 0xFF));
            b.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(c) >> 8) & 0xFF));
        }
    return b;
}

// A few real features, centres and diameters as in the IAU's export.
inline const std::vector<FixtureFeature>& FixtureFeatures()
{
    static const std::vector<FixtureFeature> features = {
        {L"Copernicus", -20.08, 9.62, 96.07},      {L"Tycho", -11.22, -43.3, 85.29},
        {L"Abul W\u00e1fa", 116.63, 0.96, 54.18},  {L"And\u011bl", 12.38, -10.41, 32.93},
        {L"Mare Imbrium", -14.91, 34.72, 1145.53}, {L"Al-Biruni", 92.62, 18.07, 80.41},
        {L"Copernicus A", -18.9, 9.52, 3.22},
    };
    return features;
}
