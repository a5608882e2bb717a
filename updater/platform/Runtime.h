// What the program's runtime gave: message pumping, its folder and version,
// starting another program, and ending at once.
#pragma once

#include <QString>
#include <functional>

// Lets pending window messages run once (at most every few milliseconds).
void DoEvents();
// Lets pending window messages run, first waiting until there is one: a wait
// loop built on it does not burn a core while a transfer runs.
void WaitEvents();
// Lets window messages run for the given time.
void WaitEventsFor(int ms);

// Folder of the running executable, without a trailing separator.
QString AppPath();
int AppMajor();
int AppMinor();

// ShellExecuteA "open": starts the program detached in the given folder (the
// current one when empty); false when it could not be started.
bool ShellExecute(const QString& file, const QString& parameters, const QString& folder);

// Ends the program at once. The program installs the real ending; tests
// install one that records it.
using EndProgram = std::function<void()>;
