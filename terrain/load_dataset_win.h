// The one platform call of the terrain model: a dataset from the executable's resources.
#pragma once

#include <cstdint>

#include "terrain/datasets.h"

// The RCDATA resource `id` of the own module as a read-only block of exactly
// expected_size bytes, or an empty span when it is missing or of any other size.
ByteSpan LoadDataset(std::uint16_t id, std::uint32_t expected_size);

// The RCDATA resource `id` of the own module, whatever its size, or an empty span when it
// is missing or empty. For blocks that carry their own layout and are checked by their user.
ByteSpan LoadResourceBlock(std::uint16_t id);
