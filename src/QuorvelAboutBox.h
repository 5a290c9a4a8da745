#pragma once

// Shows the about window modally; returns when it has closed.
void ShowAboutBox();
