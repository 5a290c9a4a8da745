#include "platform/HugePageHeap.h"

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <sys/auxv.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTunable = "glibc.malloc.hugetlb";
constexpr const char* kTunables = "GLIBC_TUNABLES";
// Carries the user's GLIBC_TUNABLES over the restart: "-" when there was none,
// else "+" and its value.
constexpr const char* kBeforeRestart = "QUORVEL_TUNABLES_BEFORE_RESTART";

void setTunables(const char* value) {
    if (value)
        setenv(kTunables, value, 1);
    else
        unsetenv(kTunables);
}

#if defined(__GLIBC__) && defined(__linux__)
// Whether /proc/self/exe is this program. It is not when the program was started
// by naming the dynamic loader ("ld-linux-x86-64.so.2 quorvel"): the kernel then
// ran the loader as the program and mapped no interpreter for it.
bool executableIsThisProgram() {
    return getauxval(AT_BASE) != 0;
}
#endif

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
    if (const char* before = std::getenv(kBeforeRestart)) {
        // Restarted: the C library has read its tunables, and the programs this
        // one starts get the environment the user gave it.
        setTunables(before[0] == '+' ? before + 1 : nullptr);
        unsetenv(kBeforeRestart);
        return;
    }
    const char* current = std::getenv(kTunables);
    const std::optional<std::string> tunables = tunablesWithHugePages(current);
    if (!tunables || !hugePagesOnRequest() || !executableIsThisProgram())
        return;
    const std::string before = std::string(current ? "+" : "-").append(current ? current : "");
    if (setenv(kBeforeRestart, before.c_str(), 1) != 0)
        return;
    if (setenv(kTunables, tunables->c_str(), 1) == 0)
        execv("/proc/self/exe", argv);
    // Still here: the program carries on with the heap it has.
    setTunables(current ? before.c_str() + 1 : nullptr);
    unsetenv(kBeforeRestart);
#else
    (void)argv;
#endif
}
