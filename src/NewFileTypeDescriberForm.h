#pragma once

// Shows the file type describer modally; returns when it has closed.
void ShowFileTypeDescriber();
