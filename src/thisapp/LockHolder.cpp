/*
 * Picks the English wait text, marked for translation under OutputNotice, for a lock's holder:
 * AnotherProgram has its own, and any other value gets the other-job text.
 */
#include "thisapp/LockHolder.h"

#include <QtGlobal>

namespace thisapp {

char const* outputWaitText(ELockHolder holder)
{
    if (holder == ELockHolder::AnotherProgram)
        return QT_TRANSLATE_NOOP(
            "OutputNotice", "Saving the output file: waiting for another program to release its lock on it");
    return QT_TRANSLATE_NOOP("OutputNotice", "Saving the output file: waiting for another job to finish writing it");
}

} // namespace thisapp
