// SIGTERM (a logout or kill), SIGHUP (the terminal went away) and SIGINT (Ctrl+C) reach the
// event loop as a call instead of ending the process where it stands, so the program can close
// as its window's close button closes it and keep the reader's place.
#pragma once

#include <functional>

class QObject;

// Installs handlers for the three signals; onQuit then runs on the calling thread, from whichever
// event loop is running, once for every batch of signals delivered. The handlers stay installed
// until the process ends, so a signal during the shut-down after the loop changes nothing; the
// watcher goes with owner. FALSE when the pipe or a handler cannot be set up (the signals then end
// the program as before), and for a second call, which changes nothing.
bool InstallQuitSignals(QObject* owner, std::function<void()> onQuit);
