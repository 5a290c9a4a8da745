/*
 * Takes three estimates of the bytes this process may still use, from /proc, the control group
 * files and the resource limits, and returns the smallest. A source with no limit to report counts
 * as UINT64_MAX and so drops out of the minimum, while 0 means nothing is left. The figures are
 * read afresh at each call.
 */
#include "platform/MemoryLimits.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::uint64_t systemAvailableMemory() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib;
    std::string unit;
    // Each round takes a name and its number; getline then drops the rest of the line, with or
    // without a unit.
    while (meminfo >> key >> kib) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:")
            return kib * 1024;
    }
    return UINT64_MAX;
}

std::uint64_t readNumber(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    // Version 2 writes "max" for no limit; a file that cannot be read counts the same.
    if (!(in >> text) || text == "max")
        return UINT64_MAX;
    return std::strtoull(text.c_str(), nullptr, 10);
}

std::uint64_t statValue(const std::string& path, const std::string& wanted) {
    std::ifstream in(path);
    std::string key;
    std::uint64_t value;
    while (in >> key >> value) {
        if (key == wanted)
            return value;
    }
    // A missing entry counts as no cache, which makes the allowance lower, not higher.
    return 0;
}

// What the process's control group still allows when it sets a memory limit: the
// limit less what is in use, page cache not counted (it is given up on demand).
std::uint64_t cgroupAllowance() {
    std::ifstream self("/proc/self/cgroup");
    std::string line;
    std::string limit, usage, stat, cacheKey;
    while (std::getline(self, line)) {
        const std::size_t colon = line.find(':');
        const std::size_t second = line.find(':', colon + 1);
        if (colon == std::string::npos || second == std::string::npos)
            continue;
        // Lines look like "5:memory:/a" or "0::/a". With both present the memory line wins in
        // either order: it overwrites, while the other needs limit still empty.
        const std::string controllers = line.substr(colon + 1, second - colon - 1);
        const std::string group = line.substr(second + 1);
        const std::string suffix = group == "/" ? std::string() : group;
        if (controllers == "memory") { // version 1
            const std::string dir = "/sys/fs/cgroup/memory" + suffix;
            limit = dir + "/memory.limit_in_bytes";
            usage = dir + "/memory.usage_in_bytes";
            stat = dir + "/memory.stat";
            cacheKey = "total_cache";
        } else if (controllers.empty() && line.rfind("0::", 0) == 0 && limit.empty()) { // version 2
            const std::string dir = "/sys/fs/cgroup" + suffix;
            limit = dir + "/memory.max";
            usage = dir + "/memory.current";
            stat = dir + "/memory.stat";
            cacheKey = "file";
        }
    }
    if (limit.empty())
        return UINT64_MAX;
    const std::uint64_t most = readNumber(limit);
    const std::uint64_t used = readNumber(usage);
    if (most == UINT64_MAX || used == UINT64_MAX)
        return UINT64_MAX;
    // Usage and cache are read one after the other and may disagree; the cap keeps the subtraction
    // from wrapping. With limit 1000, usage 700 and cache 300, 400 are in use and 600 remain.
    const std::uint64_t cache = std::min(used, statValue(stat, cacheKey));
    const std::uint64_t inUse = used - cache;
    return most > inUse ? most - inUse : 0;
}

std::uint64_t unusedBelowLimit(int resource, std::uint64_t used) {
    struct rlimit limit;
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return UINT64_MAX;
    const auto most = std::uint64_t(limit.rlim_cur);
    return most > used ? most - used : 0;
}

// The process's address space and its data, in bytes, from /proc/self/statm.
void addressSpaceInUse(std::uint64_t* total, std::uint64_t* data) {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0, shared = 0, text = 0, lib = 0, dataPages = 0;
    // The fields are page counts in a fixed order; the middle ones are read only to reach the
    // sixth.
    statm >> size >> resident >> shared >> text >> lib >> dataPages;
    const auto page = std::uint64_t(::sysconf(_SC_PAGESIZE));
    *total = size * page;
    *data = dataPages * page;
}

} // namespace

std::uint64_t availableMemory() {
    std::uint64_t total = 0, data = 0;
    addressSpaceInUse(&total, &data);
    const std::uint64_t limits =
        std::min(unusedBelowLimit(RLIMIT_AS, total), unusedBelowLimit(RLIMIT_DATA, data));
    return std::min({systemAvailableMemory(), cgroupAllowance(), limits});
}
