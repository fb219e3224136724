// A copy of a text or a byte block in a heap allocation of exactly its length: nothing
// after it, not even a terminating zero, so that a read one past its end lands outside
// the allocation, where AddressSanitizer sees it. A std::wstring's c_str() would not do:
// its terminator, and often spare capacity, lie within its own block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

template <typename T>
std::unique_ptr<T[]> ExactBlock(const T* data, std::size_t size)
{
    std::unique_ptr<T[]> block(new T[size]);
    std::copy(data, data + size, block.get());
    return block;
}
