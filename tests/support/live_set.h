// The set of handles that a program holds, as the fault injector keeps it: a table with
// open addressing that needs no allocation (the injector runs inside the program, in any
// of its calls). A handle is added when a counted creator gives it back and removed when
// its deletion succeeds; the injector counts the objects from what these answer.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 a free slot, 1 a deleted one, else a handle. The size is a power of two.
struct LiveSet {
    std::uintptr_t* slots;
    std::size_t size;
};

constexpr std::uintptr_t LIVE_FREE = 0;
constexpr std::uintptr_t LIVE_DELETED = 1;

inline std::size_t LiveSlotOf(const LiveSet& set, std::uintptr_t h)
{
    return static_cast<std::size_t>((h >> 2) * 2654435761u) & (set.size - 1);
}

// Whether the handle is new to the set (and so is added). The search goes on past deleted
// slots to the first free one, since the handle may lie beyond them; it takes the first
// deleted slot on the way if it is new.
inline bool LiveAdd(LiveSet& set, std::uintptr_t h)
{
    if (h == 0)
        return false;
    const std::size_t none = set.size;
    std::size_t reuse = none;
    std::size_t s = LiveSlotOf(set, h);
    for (std::size_t probe = 0; probe < set.size; ++probe, s = (s + 1) & (set.size - 1)) {
        if (set.slots[s] == h)
            return false;  // the platform handed out a handle it already counts: not a second object
        if (set.slots[s] == LIVE_DELETED && reuse == none)
            reuse = s;
        if (set.slots[s] == LIVE_FREE) {
            if (reuse == none)
                reuse = s;
            break;
        }
    }
    if (reuse == none)
        return false;  // full
    set.slots[reuse] = h;
    return true;
}

// Whether the handle was in the set (and so is removed). Deleted slots that end a search
// (a free slot follows them) are free again, so that deletions do not lengthen searches.
inline bool LiveRemove(LiveSet& set, std::uintptr_t h)
{
    if (h == 0)
        return false;
    const std::size_t mask = set.size - 1;
    std::size_t s = LiveSlotOf(set, h);
    for (std::size_t probe = 0; probe < set.size; ++probe, s = (s + 1) & mask) {
        if (set.slots[s] == LIVE_FREE)
            return false;
        if (set.slots[s] != h)
            continue;
        set.slots[s] = LIVE_DELETED;
        for (std::size_t back = 0; back < set.size; ++back, s = (s + mask) & mask) {
            if (set.slots[s] != LIVE_DELETED || set.slots[(s + 1) & mask] != LIVE_FREE)
                break;
            set.slots[s] = LIVE_FREE;
        }
        return true;
    }
    return false;
}
