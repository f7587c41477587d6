#pragma once
// The app's process entry, as the phone's main(): it starts the performance-monitoring
// client with the running edition's token and hands control to the platform's application
// loop with AppDelegate as the application delegate. The simulator calls it with a host
// that keeps the loop (platform::ui::setApplicationHost), so it returns once the app has
// launched.
//
// Main thread only.

// Returns what the platform's application loop returns.
int QVAppMain(int argc, char** argv);
//
// What a process keeps in memory registers with platform::ProcessState; ending the
// process (the simulator's relaunch) is platform::ProcessState::resetAll().

// Fills the session and lock-screen slots of QVApplicationSteps with the session manager's
// answers (part of the app's start; tests of the lock screens call it alone).
void QVInstallSessionSteps();
