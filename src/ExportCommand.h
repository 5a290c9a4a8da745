#pragma once

struct CommandLine;

// quorvel --export: loads the file under the type the window would choose,
// filters and sorts it as the window does, and writes the rows to the file named
// (or the standard output) in the format asked for, without a window. Prints
// nothing on success; returns the exit status: 0, 1 when a file cannot be read
// or written (one line on the standard error stream says why), 2 when the
// options name a type or column that is not there.
int runExport(const CommandLine& commandLine);
