/*
 * Implements the record: the constructor stamps the process and thread ids and takes a reference
 * on the sender, inserts collect text in a string stream, and commit hands the finished line to
 * the sender once. Non-text inserts and manipulators write only while the sender admits the
 * record's level; text inserts of LogRec always write, converting wide text to UTF-8. The
 * destructor commits before releasing its reference, so a record left to go out of scope is still
 * sent.
 */
#include "logger/LogRec.h"

#include "file/StringUtils.h"

#include <ctime>
#include <ios>

#include <pthread.h>
#include <unistd.h>

namespace nimbral::logger::internal {

template <typename Ch>
LogRec_Impl<Ch>::LogRec_Impl(ILogSenderBase<Ch>* sender, int level, std::basic_string<Ch> const& tag)
    : m_sender(sender)
{
    m_line.level = level;
    m_line.tag = tag;
    if (m_sender != nullptr)
        m_sender->addRef();
    m_line.pid = static_cast<std::uint64_t>(::getpid());
    m_line.threadId = static_cast<std::uint64_t>(::pthread_self());
}

template <typename Ch>
LogRec_Impl<Ch>::~LogRec_Impl()
{
    // Commit runs while the reference is still held, since it calls the sender.
    commit();
    if (m_sender != nullptr)
        m_sender->release();
}

template <typename Ch>
ILogRecBase& LogRec_Impl<Ch>::operator<<(Manipulator manipulator)
{
    return manipulator(*this);
}

template <typename Ch>
void LogRec_Impl<Ch>::putResults(std::initializer_list<gen::Result> records)
{
    if (!isEnabled())
        return;
    // Every pair, an empty one included, so a line always shows where each pair stands.
    std::string codes;
    // Two pairs give their two strings joined by one comma, with none leading or trailing.
    for (auto const& r : records)
        codes += (codes.empty() ? "" : ",") + gen::toString(r);
    *this << codes;
}

template <typename Ch>
ILogRecBase& LogRec_Impl<Ch>::operator<<(gen::Result const& r)
{
    putResults({r});
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec_Impl<Ch>::operator<<(gen::Result2 const& r)
{
    putResults({r.primary, r.secondary});
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec_Impl<Ch>::operator<<(gen::Result3 const& r)
{
    putResults({r.primary, r.secondary, r.tertiary});
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec_Impl<Ch>::endLine()
{
    if (isEnabled())
        m_stream << std::endl;
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec_Impl<Ch>::decimal()
{
    if (isEnabled())
        m_stream << std::dec;
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec_Impl<Ch>::hexadecimal()
{
    if (isEnabled())
        m_stream << std::hex;
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec_Impl<Ch>::fixedNotation()
{
    if (isEnabled())
        m_stream << std::fixed;
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec_Impl<Ch>::scientificNotation()
{
    if (isEnabled())
        m_stream << std::scientific;
    return *this;
}

template <typename Ch>
void LogRec_Impl<Ch>::commit()
{
    // Once only: an explicit commit followed by the destructor's must not write the line twice.
    if (m_sender == nullptr || m_committed)
        return;
    m_committed = true;
    m_stream.flush();
    // The level is asked again here: a record whose level was turned off after its inserts is
    // marked committed yet not sent.
    if (m_sender->isEnabled(m_line.level)) {
        // The time is that of commit, not of construction.
        m_line.time = std::time(nullptr);
        m_line.text = m_stream.str();
        m_sender->send(m_line);
    }
    m_stream.clear();
    m_line.text.clear();
}

// The program's records hold UTF-8; wide text is converted on the way in.
template <typename Ch>
ILogRecBase& LogRec<Ch>::operator<<(char const* text)
{
    // No level test here, unlike put: text reaches the stream even for a record that will not be
    // sent.
    if (text != nullptr)
        this->stream() << text;
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec<Ch>::operator<<(std::string const& text)
{
    this->stream() << text;
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec<Ch>::operator<<(wchar_t const* text)
{
    if (text != nullptr)
        this->stream() << str::wideToUtf8(text);
    return *this;
}

template <typename Ch>
ILogRecBase& LogRec<Ch>::operator<<(std::wstring const& text)
{
    this->stream() << str::wideToUtf8(text);
    return *this;
}

template class LogRec_Impl<char>;
template class LogRec<char>;

} // namespace nimbral::logger::internal
