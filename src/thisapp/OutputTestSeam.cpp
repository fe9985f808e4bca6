#include "thisapp/OutputTestSeam.h"

#include <atomic>

namespace thisapp::internal {

namespace {

// Each hook on its own: a job thread reads them while a test thread sets them.
struct SAtomicHooks
{
    std::atomic<bool> namedFilesOnly{false};
    std::atomic<void (*)()> beforeCommit{nullptr};
    std::atomic<void (*)(EInPlaceStep)> atInPlaceStep{nullptr};
    std::atomic<int (*)(EInPlaceStep)> inPlaceFault{nullptr};
    std::atomic<void (*)()> atFolderOpened{nullptr};
};

SAtomicHooks g_hooks;

} // namespace

void setOutputTestHooks(SOutputTestHooks const& hooks)
{
    g_hooks.namedFilesOnly = hooks.namedFilesOnly;
    g_hooks.beforeCommit = hooks.beforeCommit;
    g_hooks.atInPlaceStep = hooks.atInPlaceStep;
    g_hooks.inPlaceFault = hooks.inPlaceFault;
    g_hooks.atFolderOpened = hooks.atFolderOpened;
}

SOutputTestHooks outputTestHooks()
{
    return {g_hooks.namedFilesOnly.load(), g_hooks.beforeCommit.load(), g_hooks.atInPlaceStep.load(),
        g_hooks.inPlaceFault.load(), g_hooks.atFolderOpened.load()};
}

} // namespace thisapp::internal
