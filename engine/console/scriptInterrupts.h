// The script system's reasons for running scripts to end at their next instruction, kept
// in the application's interrupt word beside its stop request, so that the interpreter
// asks for all of them with one load before each instruction.
#pragma once

#include "platform/gameInterface.h"

namespace ScriptInterrupts {

constexpr U32 StopRequested = GameInterface::ScriptStopRequested;
constexpr U32 Fault = 2;          // the interpreter raised a fault
constexpr U32 TextsExhausted = 4; // the script text workspace overflowed
static_assert((StopRequested & (Fault | TextsExhausted)) == 0, "each reason has its own bit");

inline void raise(U32 reason) {
    GameInterface::scriptInterrupts().fetch_or(reason, std::memory_order_relaxed);
}
inline void clear(U32 reason) {
    GameInterface::scriptInterrupts().fetch_and(~reason, std::memory_order_relaxed);
}
// Whether any reason is raised. Always inline: the interpreter asks before each instruction.
inline __attribute__((always_inline)) bool any() {
    return GameInterface::scriptInterrupts().load(std::memory_order_relaxed) != 0;
}
inline bool stopRequested() {
    return (GameInterface::scriptInterrupts().load(std::memory_order_relaxed) & StopRequested) != 0;
}

} // namespace ScriptInterrupts
