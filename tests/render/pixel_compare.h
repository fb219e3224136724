// Comparison and printing of the geometry records in test expectations. In the global
// namespace, next to the records, so that GoogleTest finds them.
#pragma once

#include <ostream>

#include "render/frame_layout.h"
#include "terrain/geo_types.h"

inline bool operator==(const PixelRect& a, const PixelRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& os, const PixelRect& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

inline bool operator==(const ButtonPlace& a, const ButtonPlace& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

inline std::ostream& operator<<(std::ostream& os, const ButtonPlace& p)
{
    return os << "(" << p.x << ", " << p.y << ") " << p.width << " x " << p.height;
}
