#pragma once

#include <cstddef>

// Memory for a whole data file, taken straight from the system so that a large
// file can be backed by huge pages and is handed back the moment it is released.
class FileBuffer {
public:
    explicit FileBuffer(std::size_t size); // throws std::bad_alloc
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    std::size_t capacity() const { return m_capacity; }

private:
    char* m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_mapped = 0;
};

// Heap memory of at least bytes, aligned to and advised for huge pages; freed
// with std::free. Throws std::bad_alloc.
void* hugePageMemory(std::size_t bytes);
