/*
 * Gives the English text, marked for translation under OutputNotice, for a notice about the output
 * file. QT_TRANSLATE_NOOP only marks the string, so the pointer returned is to a string literal,
 * which lives as long as the program.
 */
#include "thisapp/OutputNotice.h"

#include <QtGlobal>

namespace thisapp {

char const* outputNoticeText(EOutputNotice notice)
{
    switch (notice) {
    case EOutputNotice::NoFileLocks:
        // NoFileLocks breaks out of the switch to share the closing text, which any value outside
        // the enumerators also gets.
        break;
    case EOutputNotice::NoFileLocksNorClaim:
        return QT_TRANSLATE_NOOP("OutputNotice",
            "The output file's file system has no file locks, and nothing could stand in for them here: other jobs "
            "were not kept from writing it at the same time.");
    case EOutputNotice::HandOverMarkLeft:
        return QT_TRANSLATE_NOOP("OutputNotice",
            "The output file still carries a mark that only root can see (trusted.quorvane.handed-over), which could "
            "not be taken off. It changes nothing of the file's contents; setfattr -x trusted.quorvane.handed-over "
            "removes it.");
    }
    return QT_TRANSLATE_NOOP("OutputNotice",
        "The output file's file system has no file locks: only jobs on this computer were kept from writing it at the "
        "same time.");
}

} // namespace thisapp
