#pragma once

#include <cstdint>

// How much more memory this process may take: the least of what the system has
// available, what its control group still allows (page cache not counted, as it
// is given up on demand) and what its address-space and data limits leave.
// UINT64_MAX when nothing limits it.
std::uint64_t availableMemory();
