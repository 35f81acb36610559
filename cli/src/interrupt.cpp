#include "interrupt.h"

#include <signal.h>

namespace qelcli {
namespace {

// Written by the handler only; sig_atomic_t keeps it async-signal-safe.
volatile sig_atomic_t gSignal = 0;

void OnSignal(int number) {
    gSignal = number;
}

}  // namespace

void CatchInterrupts() {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call returns, and the reset lets a second signal end the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() {
    return gSignal != 0;
}

int InterruptSignal() {
    return gSignal;
}

void ClearInterrupt() {
    gSignal = 0;
}

}  // namespace qelcli
