// A ready session in one call, the same for the window, the command line and the tests:
// every subsystem's controls registered, the stages' change handlers installed, then the
// working folder's start groups, the start-up defaults, the per-user key store and the
// preset lists read.
#pragma once
#include <memory>
#include <string>

#include "session/session.hpp"

namespace lumivane::pipeline {

struct SessionSetup {
  std::string AppDir = ".";  // working folder of settings files and presets
  Host* HostPtr = nullptr;   // messages and progress; a silent host until one is set
  // The window keeps the recent list and writes missing key-store defaults; the command
  // line and tests read settings and write none.
  bool WriteSettings = true;
  int Processors = 0;        // worker count at start; 0 takes the machine's
};

// Registers every subsystem's controls, nothing else: the full user-facing model.
void RegisterControls(Controls& c);

// Registers every subsystem's controls on `s` and installs the stages' change handlers;
// reads no file. Tests that want a bare session with every control start here.
void RegisterSubsystems(Session& s);

std::unique_ptr<Session> MakeSession(const SessionSetup& setup);

}  // namespace lumivane::pipeline
