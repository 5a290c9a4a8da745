/*
 * Works out how many index records fit in memory beside the reserve, and raises the errors for
 * files that go past it.
 */
#include "core/load/MemoryPolicy.h"

#include "core/load/DataFileLoader.h"
#include "platform/PlatformError.h"

#include <algorithm>

namespace MemoryPolicy {

std::size_t indexLimit(std::uint64_t available, std::uint64_t held, unsigned parts,
                       std::size_t most) {
    const std::uint64_t needed = held + kReserve;
    // Stops at zero, since the unsigned difference would wrap to a huge limit.
    const std::uint64_t spare = available > needed ? available - needed : 0;
    return std::size_t(std::min<std::uint64_t>(most, spare / parts / kBytesPerRecord));
}

std::uint64_t indexNeeded(std::uint64_t lines, std::uint64_t covered, std::uint64_t textEnd) {
    // Multiplied before dividing to keep the fraction: 10 lines in 300 bytes judge 900 bytes of
    // text at 120 bytes of index.
    return kReserve + lines * kBytesPerRecord * textEnd / std::max<std::uint64_t>(1, covered);
}

void throwTooLarge(const QString& path, std::uint64_t needed, std::uint64_t available) {
    // The shifts round down; the added 1 keeps the needed figure above the free one even when the
    // shortfall is under 1 MB.
    throw PlatformError::cannotOpen(
        path, QStringLiteral("The file is too large for the memory available (%1 MB needed, %2 MB "
                             "free)")
                  .arg((needed >> 20) + 1)
                  .arg(available >> 20));
}

void throwTooManyLines(const QString& path) {
    throw PlatformError::cannotOpen(
        path, QStringLiteral("The file has more than %1 lines, more than can be shown")
                  .arg(kMaxLoadableLines));
}

void requireRoomForText(const QString& path, std::uint64_t size, std::uint64_t available) {
    if (size + kReserve > available)
        throwTooLarge(path, size + kReserve, available);
}

} // namespace MemoryPolicy
