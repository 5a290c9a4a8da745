/*
 * Carries a load's findings over to a fresh scan, and turns a scan with too many records into the
 * error that fits: too large for the memory, or too many lines.
 */
#include "core/load/Scanned.h"

#include "core/load/DataFileLoader.h"
#include "core/load/MemoryPolicy.h"

Scanned Scanned::withoutScan() const {
    Scanned fresh(int(head.widest.size()));
    fresh.textEnd = textEnd;
    fresh.recordsEnd = recordsEnd;
    fresh.encoding = encoding;
    fresh.rule = rule;
    fresh.header = header;
    fresh.notes = notes;
    fresh.lineLimit = fresh.head.lineLimit = fresh.rest.lineLimit = lineLimit;
    fresh.available = available;
    return fresh;
}

std::uint64_t Scanned::indexNeeded() const {
    std::uint64_t lines = 0, covered = 0;
    for (const ScanOutput* out : {&head, &rest}) {
        if (out->starts.empty())
            continue;
        lines += out->starts.size();
        // Starts at 0, 10 and 25 count three lines but cover 25 bytes, as the last record's length
        // is left out.
        covered += out->starts[out->starts.size() - 1] - out->starts[0];
    }
    return MemoryPolicy::indexNeeded(lines, covered, textEnd);
}

void Scanned::requireAllLines(const QString& path, std::size_t mostLines) const {
    if (!head.tooManyLines && !rest.tooManyLines &&
        head.starts.size() + rest.starts.size() <= mostLines)
        return;
    // A line limit below mostLines is reported as a matter of memory.
    if (lineLimit < mostLines)
        MemoryPolicy::throwTooLarge(path, indexNeeded(), available);
    MemoryPolicy::throwTooManyLines(path);
}
