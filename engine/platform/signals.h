// The signals that end a game, handled in one place. While the game manager
// asks for it, SIGINT and SIGTERM only ask the game to stop, which it does at
// its next pass as when its window is closed; a second one while the first
// waits ends the process as usual. Every other signal that ends the process
// (SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), and SIGINT and
// SIGTERM while no stop is asked for, first runs the hooks that save what can
// be saved (the log's lines, the terminal's settings), then takes its usual
// course: the handler from before (a sanitizer's report), or the default
// action.
#pragma once

namespace zp {
namespace platform {

// The hooks, run in this order. Each must be safe in a signal handler.
enum SignalHook { HOOK_LOG, HOOK_TERMINAL, HOOK_COUNT };

// Sets or clears (null) a hook. Handlers are in place while any hook is set
// or stops are asked for; the ones from before come back after.
void setSignalHook(SignalHook slot, void (*hook)());
// Whether SIGINT and SIGTERM ask for a stop instead of ending the process.
// Turning it on forgets a stop asked for before.
void setStopOnSignal(bool on);
// The signal that asked for a stop, or 0.
int stopSignal();

}  // namespace platform
}  // namespace zp
