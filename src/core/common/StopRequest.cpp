#include "core/common/StopRequest.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void onStopSignal(int)
{
    g_stop = 1;
}

} // namespace

void StopRequest::install()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls in flight go on: the message being sent is finished, not broken off.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool StopRequest::requested()
{
    return g_stop != 0;
}

void StopRequest::request()
{
    g_stop = 1;
}

void StopRequest::clear()
{
    g_stop = 0;
}
