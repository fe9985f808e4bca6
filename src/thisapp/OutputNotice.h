#pragma once

namespace thisapp {

// The translation context the output notices are marked in; the window translates them in it.
inline constexpr char kOutputNoticeContext[] = "OutputNotice";

// Something the user is to know of how a job put its output in place, told beside the job's result.
enum class EOutputNotice
{
    // The output was written in place on a file system without file locks: its write claim (WriteClaim.h) kept out
    // only the jobs of this computer, not those of other computers that reach the file over the network.
    NoFileLocks,
    // The output was written in place on a file system without file locks, and no write claim could be made either
    // (a sandbox that refuses Unix sockets): no other job was kept out.
    NoFileLocksNorClaim,
    // A job of root's gave the output to its owner and renamed it into place, but could not take its hand-over mark
    // off it again (kHandedOverMark, LeftBackups.h): an attribute that only root sees stays on the output.
    HandOverMarkLeft,
};

// The notice's English source text, marked for translation in kOutputNoticeContext.
char const* outputNoticeText(EOutputNotice notice);

} // namespace thisapp
