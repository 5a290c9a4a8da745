#pragma once

#include <cstddef>

// Memory for a whole data file, taken straight from the system so that a large
// file can be backed by huge pages and is handed back the moment it is released.
// Its pages take room only once they are written. Without huge pages, it is
// memory whose use grows a page at a time.
class FileBuffer {
public:
    enum class Pages { Huge, Small };
    explicit FileBuffer(std::size_t size, Pages pages = Pages::Huge); // throws std::bad_alloc
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    std::size_t capacity() const { return m_capacity; }
    // Hands the whole pages within [begin, end) back to the system; they read
    // as zeros when written again.
    void release(std::size_t begin, std::size_t end);

private:
    char* m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_mapped = 0;
};

// Heap memory of at least bytes, aligned to and advised for huge pages; freed
// with std::free. Throws std::bad_alloc.
void* hugePageMemory(std::size_t bytes);
