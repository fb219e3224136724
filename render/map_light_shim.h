/*
 * Declares two tests of the light at a point; PointLight passes its maxima's grid on to
 * PointLightPlain.
 */
#pragma once
#include "terrain/sunlight.h"
SampleLight PointLightPlain(const SunPosition& sun, double lon, double lat, double elevation_m, ByteSpan elevation,
                            double max_elevation_m);
SampleLight PointLight(const SunPosition& sun, double lon, double lat, double elevation_m,
                       const ElevationMaxima& maxima, double max_elevation_m);
