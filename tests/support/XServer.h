#pragma once
// A private X server (Debian's Xvfb) for one test process, so windows are shown, laid out and
// painted by a real display server. Stopped when the process ends.

// Starts Xvfb on a free display and points DISPLAY and Qt at it. False when it could not start.
bool StartPrivateXServer(int width, int height);
