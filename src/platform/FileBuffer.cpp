#include "platform/FileBuffer.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

FileBuffer::FileBuffer(std::size_t size) : m_capacity(size) {
    if (size == 0)
        return;
    // Rounded up to whole huge pages so the kernel can back all of it with them.
    m_mapped = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* p = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(p, m_mapped, MADV_HUGEPAGE);
#endif
    m_data = static_cast<char*>(p);
}

FileBuffer::~FileBuffer() {
    if (m_data)
        munmap(m_data, m_mapped);
}

void* hugePageMemory(std::size_t bytes) {
    void* memory = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (!memory)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}
