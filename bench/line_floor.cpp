// The floor a line count can reach on this machine: the file cut in two halves,
// each read on a thread of its own with pread a MiB at a time into a buffer it
// reuses, its line feeds counted with memchr. What a load that reads the whole
// file on two threads could at best do; run.sh times it beside `wc -l`, which
// reads 16 KiB at a time on one thread.
//
//   line_floor <file> [threads]
//       prints the lines (line feeds) of file and the seconds the count took
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kPiece = std::size_t(1) << 20;

// The line feeds in [from, to) of the file open as fd; -1 on a read error.
long long countRange(int fd, off_t from, off_t to) {
    std::vector<char> buffer(kPiece);
    long long lines = 0;
    for (off_t at = from; at < to;) {
        const auto want = std::size_t(std::min<off_t>(off_t(kPiece), to - at));
        const ssize_t got = pread(fd, buffer.data(), want, at);
        if (got <= 0)
            return got == 0 ? lines : -1;
        const char* p = buffer.data();
        const char* const end = p + got;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p))))) {
            ++lines;
            ++p;
        }
        at += got;
    }
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: line_floor <file> [threads]\n");
        return 2;
    }
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const auto start = std::chrono::steady_clock::now();
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<long long> counts(std::size_t(threads), 0);
    std::vector<std::thread> workers;
    const off_t size = info.st_size;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([&, t] {
            counts[std::size_t(t)] = countRange(fd, size * t / threads, size * (t + 1) / threads);
        });
    counts[0] = countRange(fd, 0, size / threads); // the first part on this thread
    for (std::thread& worker : workers)
        worker.join();
    close(fd);
    long long lines = 0;
    for (const long long n : counts) {
        if (n < 0) {
            std::fprintf(stderr, "%s: read error\n", argv[1]);
            return 1;
        }
        lines += n;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld %.4f\n", lines, seconds);
    return 0;
}
