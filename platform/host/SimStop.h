// Ends a simulated run from deep inside the application's frame loop. The kit's frame update
// and button poll throw it when the key script is used up (or says `quit`), start_application
// throws it when the program hands the chip over, and a bad device-memory access throws it as
// a device fault. Only the host harness catches it; the application itself never throws.
#pragma once
#include <cstdint>
#include <string>

struct SimStop {
  enum Reason { ScriptEnd, Quit, StartApplication, Fault, FrameLimit };
  Reason reason;
  int exitCode;
  std::string message;
};

// Exit codes of a simulated run.
namespace SimExit {
constexpr int kNormal = 0;            // the script ended (or `quit`)
constexpr int kUsage = 2;             // a bad option, script line or state file
constexpr int kStartApplication = 3;  // the program handed the chip to another image
constexpr int kFault = 4;             // a device fault (bad memory access)
constexpr int kPowerCut = 5;          // the power was cut (--cut-power-at-write)
constexpr int kFrameLimit = 6;        // the frame limit was reached (--max-frames)
}  // namespace SimExit
