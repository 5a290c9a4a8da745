#include "platform/HugePageHeap.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view kTunable = "glibc.malloc.hugetlb";

} // namespace

bool hugePagesOnRequest() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    return std::getline(setting, line) && line.find("[madvise]") != std::string::npos;
}

std::optional<std::string> tunablesWithHugePages(const char* current) {
    const std::string setting = std::string(kTunable) + "=1";
    if (!current || !*current)
        return setting;
    // Tunables are name=value pairs separated by colons.
    for (std::string_view rest(current); !rest.empty();) {
        const std::size_t colon = rest.find(':');
        const std::string_view pair = rest.substr(0, colon);
        if (pair.substr(0, pair.find('=')) == kTunable)
            return std::nullopt;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return std::string(current) + ":" + setting;
}

void restartWithHugePageHeap(char* argv[]) {
#if defined(__GLIBC__) && defined(__linux__)
    const char* current = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> tunables = tunablesWithHugePages(current);
    if (!tunables || !hugePagesOnRequest())
        return;
    const std::string previous = current ? current : "";
    if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Still here: the program carries on with the heap it has.
    if (current)
        setenv("GLIBC_TUNABLES", previous.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}
