#pragma once

// What a load may take of memory, and what it says of a file that does not fit:
// everything but the index of records gets kReserve, the index what is left of
// the memory available (platform/MemoryLimits), a record counted at four bytes.

#include <cstddef>
#include <cstdint>
#include <new>
#include <QString>

namespace MemoryPolicy {

// Room left for everything but the records' index: the program, its grid and
// the blocks it reads.
inline constexpr std::uint64_t kReserve = std::uint64_t(48) << 20;
// What one record is counted to take of the index.
inline constexpr std::uint64_t kBytesPerRecord = 4;

// How many records each of parts of an index may hold in the memory left beside
// held bytes and the reserve; at most most.
std::size_t indexLimit(std::uint64_t available, std::uint64_t held, unsigned parts,
                       std::size_t most);

// How much memory a load would take whose index, judged from lines records
// found in covered bytes, covers textEnd bytes.
std::uint64_t indexNeeded(std::uint64_t lines, std::uint64_t covered, std::uint64_t textEnd);

// Throws PlatformError: path does not fit in the memory available.
[[noreturn]] void throwTooLarge(const QString& path, std::uint64_t needed, std::uint64_t available);
// Throws PlatformError: path has more records than a grid can go through.
[[noreturn]] void throwTooManyLines(const QString& path);

// Throws as throwTooLarge when text of size bytes cannot be held beside the
// reserve.
void requireRoomForText(const QString& path, std::uint64_t size, std::uint64_t available);

// Runs work; memory that runs out on the way is reported as a file too large.
template <class Work>
void reportingTooLarge(const QString& path, std::uint64_t needed, std::uint64_t available,
                       Work&& work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        throwTooLarge(path, needed, available);
    }
}

} // namespace MemoryPolicy
