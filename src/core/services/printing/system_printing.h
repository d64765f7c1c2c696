#pragma once

#include <memory>

class ProcessRunner;
class RawSpooler;

// The system's raw spooler as this build finds it: winspool on Windows, a CUPS queue fed by
// `lp` elsewhere.
std::unique_ptr<RawSpooler> makeSystemRawSpooler(ProcessRunner &runner);
