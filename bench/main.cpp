// qv-bench: measures the cipher engine through the job driver, as the application runs it, against the same
// ciphers through Crypto++ alone. A developer tool; not installed with the program.

#include "BenchOptions.h"
#include "JobCommand.h"
#include "Suite.h"

#include "thisapp/WriteSignals.h"

#include <cstdio>

int main(int argc, char** argv)
{
    thisapp::ignoreWriteSignals();
    qvbench::BenchOptions options;
    std::string error;
    if (!qvbench::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "qv-bench: %s\n%s", error.c_str(), qvbench::usage().c_str());
        return 2;
    }
    if (options.command == qvbench::Command::Help) {
        std::fputs(qvbench::usage().c_str(), stdout);
        return 0;
    }
    if (options.command == qvbench::Command::Suite)
        return qvbench::runSuite(options);
    return qvbench::runJobCommand(options);
}
