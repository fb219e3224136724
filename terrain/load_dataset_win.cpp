/*
 * Looks up raw resources of the running executable and returns views of them without copying.
 * Nothing is released, because the memory belongs to the loaded module and stays valid as long as
 * it does. Each failing step ends in an empty span.
 */
#include "terrain/load_dataset_win.h"

#include <windows.h>

ByteSpan LoadDataset(std::uint16_t id, std::uint32_t expected_size)
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (found == nullptr)
        return {};
    if (SizeofResource(nullptr, found) != expected_size)
        return {};
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (loaded == nullptr)
        return {};
    const void* block = LockResource(loaded);
    if (block == nullptr)
        return {};
    return {static_cast<const std::uint8_t*>(block), expected_size};
}

ByteSpan LoadResourceBlock(std::uint16_t id)
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (found == nullptr)
        return {};
    const DWORD size = SizeofResource(nullptr, found);
    // SizeofResource also returns 0 when it fails, so a failure and an empty resource both end in
    // the empty span.
    HGLOBAL loaded = size == 0 ? nullptr : LoadResource(nullptr, found);
    if (loaded == nullptr)
        return {};
    const void* block = LockResource(loaded);
    if (block == nullptr)
        return {};
    return {static_cast<const std::uint8_t*>(block), size};
}
