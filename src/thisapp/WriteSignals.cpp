#include "thisapp/WriteSignals.h"

#include <csignal>
#include <initializer_list>

namespace thisapp {

namespace {

void doNothing(int) { }

} // namespace

void ignoreWriteSignals()
{
    // A handler that does nothing rather than SIG_IGN: the failing write returns its error all the same, and a
    // program started from here gets the default action back when it is executed (an ignored signal would stay
    // ignored in it).
    struct sigaction action
    {
    };
    action.sa_handler = doNothing;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGPIPE, SIGXFSZ})
        ::sigaction(number, &action, nullptr);
}

} // namespace thisapp
