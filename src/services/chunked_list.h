#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A list that grows by blocks of a fixed number of entries: growing never moves what it holds, so it
// never holds an old and a new copy of itself at once as a vector does when it grows. For lists of
// millions of small entries read once and then only read.
template <typename T, std::size_t BlockBits = 16> class ChunkedList {
public:
    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }

    void push_back(const T& value) {
        if ((_size >> BlockBits) == _blocks.size()) {
            _blocks.push_back(std::make_unique<T[]>(blockSize));
        }
        (*this)[_size] = value;
        ++_size;
    }

    const T& operator[](std::size_t index) const {
        return _blocks[index >> BlockBits][index & (blockSize - 1)];
    }
    T& operator[](std::size_t index) { return _blocks[index >> BlockBits][index & (blockSize - 1)]; }

private:
    static constexpr std::size_t blockSize = std::size_t{1} << BlockBits;

    std::vector<std::unique_ptr<T[]>> _blocks;
    std::size_t _size = 0;
};
