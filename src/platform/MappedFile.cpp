#include "platform/MappedFile.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/mman.h>

namespace {

// Where a copy on this thread goes on after a fault in its mapping.
thread_local sigjmp_buf* t_afterFault = nullptr;
struct sigaction g_before {};

void onBusError(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* resume = t_afterFault) {
        t_afterFault = nullptr;
        siglongjmp(*resume, 1);
    }
    // Not a copy's fault: as the program would have had it without us.
    if (g_before.sa_flags & SA_SIGINFO) {
        g_before.sa_sigaction(signal, info, context);
        return;
    }
    if (g_before.sa_handler != SIG_DFL && g_before.sa_handler != SIG_IGN) {
        g_before.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void catchBusErrors() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        // Not blocked while handled: the jump out leaves it as it was.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_before);
    });
}

// Copies the ranges; a fault on the way jumps back into copy() instead. Nothing
// here has a destructor to be skipped.
void copyRanges(const char* data, const MappedFile::Range* ranges, std::size_t count, char* out) {
    constexpr std::size_t kAhead = 8; // ranges asked for before they are copied
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
            __builtin_prefetch(data + ranges[i + kAhead].begin);
        const std::size_t n = ranges[i].end - ranges[i].begin;
        std::memcpy(out, data + ranges[i].begin, n);
        out += n;
    }
}

} // namespace

MappedFile::MappedFile(int fd, std::size_t size) {
    if (size == 0)
        return;
    void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return;
    catchBusErrors();
    m_data = static_cast<const char*>(p);
    m_size = size;
}

MappedFile::~MappedFile() {
    if (m_data)
        munmap(const_cast<char*>(m_data), m_size);
}

bool MappedFile::copy(const Range* ranges, std::size_t count, char* out) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (ranges[i].begin > ranges[i].end || ranges[i].end > m_size)
            return false;
    }
    if (!m_data)
        return true;           // nothing mapped: every range was empty
    char* volatile into = out; // read again after the jump back
    sigjmp_buf resume;
    if (sigsetjmp(resume, 0) != 0)
        return false; // the file was cut shorter under the mapping
    t_afterFault = &resume;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    copyRanges(m_data, ranges, count, into);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_afterFault = nullptr;
    return true;
}
