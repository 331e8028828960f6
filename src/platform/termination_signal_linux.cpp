/*
 * Both calls build the same set of SIGINT and SIGTERM. Because later threads inherit the block,
 * only the sigwait call receives these signals.
 */
#include "platform/termination_signal.h"

#include <pthread.h>
#include <signal.h>

namespace mesaflux::platform {
namespace {

sigset_t TerminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void BloquearSinaisTermino() {
    const sigset_t set = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

const char* EsperarSinalTermino() {
    const sigset_t set = TerminationSet();
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    return sig == SIGINT ? "SIGINT" : "SIGTERM";
}

}  // namespace mesaflux::platform
