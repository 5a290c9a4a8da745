/*
 * Maps anonymous private memory in whole pages of the chosen size, gives back ranges of it on
 * request and unmaps the rest on destruction; a separate helper takes aligned heap memory instead.
 */
#include "platform/FileBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kSmallPage = 4096;

} // namespace

FileBuffer::FileBuffer(std::size_t size, Pages pages) : m_capacity(size) {
    if (size == 0)
        return;
    // Rounded up to whole huge pages so the kernel can back all of it with them.
    const std::size_t unit = pages == Pages::Huge ? kHugePage : kSmallPage;
    // With huge pages, 3 MiB maps 4 MiB; munmap needs this rounded length, while m_capacity keeps
    // the size asked for.
    m_mapped = (size + unit - 1) / unit * unit;
    void* p = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    madvise(p, m_mapped, pages == Pages::Huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
    m_data = static_cast<char*>(p);
}

FileBuffer::~FileBuffer() {
    if (m_data)
        munmap(m_data, m_mapped);
}

void FileBuffer::release(std::size_t begin, std::size_t end) {
    // The start rounds up and the end down, so bytes sharing a page with the range survive: 100 to
    // 10000 releases only 4096 to 8192.
    begin = (begin + kSmallPage - 1) / kSmallPage * kSmallPage;
    end = std::min(end, m_capacity) / kSmallPage * kSmallPage;
    if (begin < end)
        madvise(m_data + begin, end - begin, MADV_DONTNEED);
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
