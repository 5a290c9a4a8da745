#pragma once

#include <optional>
#include <string>

// Large heap blocks in transparent huge pages.
//
// The grid's header keeps 8 bytes per row in ordinary heap memory: 80 MB for
// ten million rows. Where the kernel hands out huge pages only on request
// ("madvise", Debian's default), that memory arrives 4 KiB at a time, and on
// virtual machines every first touch of such a page is costly (about a quarter
// of a second for those 80 MB, ten times what the header itself takes). The C
// library asks for huge pages for its large blocks when its tunable
// "glibc.malloc.hugetlb" is 1, and it reads tunables only when a program starts.

// True when the kernel gives huge pages only to memory that asks for them.
bool hugePagesOnRequest();

// GLIBC_TUNABLES with the huge-page tunable added to current (which may be
// null); nothing when current already chooses a value for it, so that a choice
// of the user's stands.
std::optional<std::string> tunablesWithHugePages(const char* current);

// Starts the program afresh with the tunable set, when the C library and the
// kernel's setting make it worth it; not when the program was started by naming
// the dynamic loader, which would then be started instead. Returns when nothing is to be done, in
// the restarted program (with GLIBC_TUNABLES as the user gave it, for the programs it starts in
// turn), or when the restart fails; then the program goes on as it is.
void restartWithHugePageHeap(char* argv[]);
