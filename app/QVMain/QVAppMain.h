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

// Forgets what the app keeps in memory for the life of a process (the session, the reply
// cache, the server-time offset, the statistics string), reading it again from the current
// app home as a new process would. The simulator's relaunch calls it between two runs.
void QVAppForgetProcessState();

// Fills the session and lock-screen slots of QVApplicationSteps with the session manager's
// answers (part of the app's start; tests of the lock screens call it alone).
void QVInstallSessionSteps();
