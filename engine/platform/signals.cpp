#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace zp {
namespace platform {

namespace {

const int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int HANDLED_COUNT = sizeof(HANDLED_SIGNALS) / sizeof(HANDLED_SIGNALS[0]);

struct sigaction old_actions[HANDLED_COUNT];
bool installed[HANDLED_COUNT];
bool handlers_on = false;
void (*volatile hooks[HOOK_COUNT])() = {};
volatile sig_atomic_t stop_on_signal = 0;
volatile sig_atomic_t stop_signal = 0;

void onSignal(int signal_number, siginfo_t* p_info, void*) {
  const int saved_errno = errno;
  if ((signal_number == SIGINT || signal_number == SIGTERM) && stop_on_signal && stop_signal == 0) {
    stop_signal = signal_number;
    errno = saved_errno;
    return;
  }
  for (int i = 0; i < HOOK_COUNT; i++) {
    void (*hook)() = hooks[i];
    if (hook != nullptr) hook();
  }
  for (int i = 0; i < HANDLED_COUNT; i++) {
    if (HANDLED_SIGNALS[i] != signal_number) continue;
    // The handler from before takes over: a sanitizer's report of a crash, or
    // the default action that ends the process.
    sigaction(signal_number, &old_actions[i], nullptr);
    installed[i] = false;
  }
  errno = saved_errno;
  // A fault happens again when the handler returns, and then reaches the
  // previous handler with its own details. A signal that a process sent, a
  // crash signal included, is raised anew.
  const bool fault =
      signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE || signal_number == SIGILL;
  const bool sent = p_info == nullptr || p_info->si_code <= 0;
  if (!fault || sent) raise(signal_number);
}

void installHandlers() {
  for (int i = 0; i < HANDLED_COUNT; i++) {
    installed[i] = false;
    if (sigaction(HANDLED_SIGNALS[i], nullptr, &old_actions[i]) != 0) continue;
    // A signal the caller ignores (nohup) stays ignored.
    if (!(old_actions[i].sa_flags & SA_SIGINFO) && old_actions[i].sa_handler == SIG_IGN) continue;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    if (sigaction(HANDLED_SIGNALS[i], &action, nullptr) == 0) installed[i] = true;
  }
  handlers_on = true;
}

void removeHandlers() {
  for (int i = 0; i < HANDLED_COUNT; i++) {
    if (installed[i]) sigaction(HANDLED_SIGNALS[i], &old_actions[i], nullptr);
    installed[i] = false;
  }
  handlers_on = false;
}

// Handlers are in place exactly while something needs them.
void update() {
  bool wanted = stop_on_signal != 0;
  for (int i = 0; i < HOOK_COUNT; i++) wanted = wanted || hooks[i] != nullptr;
  if (wanted && !handlers_on) installHandlers();
  if (!wanted && handlers_on) removeHandlers();
}

}  // namespace

void setSignalHook(SignalHook slot, void (*hook)()) {
  if (slot < 0 || slot >= HOOK_COUNT) return;
  hooks[slot] = hook;
  update();
}

void setStopOnSignal(bool on) {
  stop_signal = 0;
  stop_on_signal = on ? 1 : 0;
  update();
}

int stopSignal() { return stop_signal; }

}  // namespace platform
}  // namespace zp
