#pragma once

// The blocks of a big legend's rows, kept apart from the rest of the heap.
// The rows are made on the fetching thread, amid the blocks it makes and
// frees as it reads the parts; the next legend's fetch makes its own rows
// and nouns in the freed space between them, and each of those few hundred
// blocks then holds a page of the process's memory once the big legend has
// gone. Rows made while a thread makes a legend's rows (Making) are cut from
// slabs of their own, and a slab whose blocks are all freed goes back to
// the system whole.

#include <cstddef>

namespace orvane::app {

class RowStore {
public:
    // Rows made on this thread while it lives are cut from the store.
    class Making {
    public:
        Making();
        ~Making();
        Making(const Making&) = delete;
        Making& operator=(const Making&) = delete;

    private:
        bool outer_;
    };

    // From the store while the thread makes rows, else from the heap.
    static void* allocate(std::size_t size);
    // Either way the block came.
    static void deallocate(void* block) noexcept;
    // The bytes of the slabs the store holds from the system.
    static std::size_t heldBytes();

    static constexpr std::size_t kSlab = 64 * 1024;
};

} // namespace orvane::app
