#pragma once

#include "err/ErrMsg.h"
#include "err/Result.h"
#include "thisapp/LeftBackups.h"
#include "thisapp/LockHolder.h"
#include "thisapp/OutputNotice.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A message of the main window's message line: the window's own English text with its values (a job's progress, a
// failure's result codes, what lies beside the output), worded in the selected language when its text is taken.
class CWindowMessage
{
public:
    // A running job: its algorithm, how far it is and the time it still needs.
    struct SProgress
    {
        std::string algName; // as the algorithm list names it; not translated
        float percent = 0.0f;
        // False for the job's start, which has processed nothing yet and has no estimate.
        bool estimated = false;
        std::uint64_t hours = 0;
        std::uint64_t minutes = 0;
        std::uint64_t seconds = 0;
        // The engine is done and the output is being put in place: percent is that step's.
        bool saving = false;
        // While saving: whose lock on the output it waits for, if it waits.
        std::optional<thisapp::ELockHolder> waitingFor;
    };

    // No text of its own.
    CWindowMessage() = default;
    // source: one of the window's texts (translation context "CMainWindow"), marked for translation where written.
    explicit CWindowMessage(char const* source);

    // The next %n of the text: a count, as a plain decimal number whatever the language.
    CWindowMessage& arg(std::uint64_t count);

    // "<what failed>: <cause> (error: <codes>)"; source says what failed when none of the codes has a text. secret:
    // what the job was given, named when the codes blame a wrong one.
    static CWindowMessage failure(char const* source, nimbral::gen::Result2 const& result,
        thisapp::CErrMsg::ESecret secret = thisapp::CErrMsg::ESecret::Password);
    static CWindowMessage progress(SProgress const& progress);
    // Adds, after the message, what earlier jobs left beside the output (backup copies, partial outputs) and what to
    // do with it; nothing when they left nothing. A message with no text of its own is these sentences alone.
    CWindowMessage& withSideFiles(thisapp::SSideFiles const& found);
    // Adds, after the message and before what was found beside the output, what the job told of how it put its
    // output in place (OutputNotice.h).
    CWindowMessage& withOutputNotices(std::vector<thisapp::EOutputNotice> const& notices);
    // The message in the current language.
    QString text() const;

private:
    QString progressText() const;
    QString mainText() const;
    QString sideFilesText() const;
    QString outputNoticesText() const;

    bool m_isProgress = false;
    char const* m_source = nullptr;
    std::vector<std::uint64_t> m_args;
    bool m_failure = false;
    nimbral::gen::Result2 m_result;
    thisapp::CErrMsg::ESecret m_secret = thisapp::CErrMsg::ESecret::Password;
    SProgress m_progress;
    thisapp::SSideFiles m_sideFiles;
    std::vector<thisapp::EOutputNotice> m_outputNotices;
};
