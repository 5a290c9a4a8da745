#pragma once

#include <cstddef>

// An open file's first bytes mapped for reading, for work that copies many small
// ranges lying far apart (the records of a sorted view), where reading each
// with a call of its own would cost more than the copy. The mapping lives as
// long as the object.
//
// Should the file be cut shorter while mapped, touching a page past its new end
// faults; copy() catches that fault on its own thread and says false, so a file
// that changed costs the work, not the program.
class MappedFile {
public:
    struct Range {
        std::size_t begin;
        std::size_t end;
    };

    // Maps size bytes of the open file fd; valid() is false when it cannot be.
    MappedFile(int fd, std::size_t size);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool valid() const { return m_data != nullptr; }
    std::size_t size() const { return m_size; }

    // Copies the bytes of ranges[0..count) one after another to out (room for
    // all of them); false when a range lies past the mapped size or the file no
    // longer holds its bytes.
    bool copy(const Range* ranges, std::size_t count, char* out) const;

private:
    const char* m_data = nullptr;
    std::size_t m_size = 0;
};
