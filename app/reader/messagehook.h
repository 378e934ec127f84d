// The program's answer to the message hooks of the libraries: every message that the libraries
// or the program show through the platform layer becomes a message box owned by the main window.
#pragma once

// Installs the message and beep hooks; the platform layer's defaults (stderr) stay for code that
// runs without the program, such as the libraries' own tests.
void InstallMessageHooks();

// Restores the platform layer's defaults.
void RemoveMessageHooks();
