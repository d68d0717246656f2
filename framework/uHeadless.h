#pragma once
// Programs that run screens without a person in front of them.

// Before the QApplication exists: the offscreen platform when there is no display.
void PrepareHeadlessPlatform();
// After it exists: a scripted interaction service, so that nothing waits for a click.
// Plain messages are acknowledged and recorded; questions are answered "cancel".
void InstallHeadlessInteraction();
