#pragma once

#include "err/Result.h"
#include "logger/LogLine.h"
#include "logger/LogSender.h"

#include <initializer_list>
#include <sstream>
#include <string>

namespace nimbral::logger {

// A record under construction. Text inserters always write; the others write only while the logger's level lets
// the record through. Every insert returns the record, so inserts chain.
class ILogRecBase
{
public:
    using Manipulator = ILogRecBase& (*)(ILogRecBase&);

    virtual ~ILogRecBase() = default;

    virtual ILogRecBase& operator<<(Manipulator manipulator) = 0;

    virtual ILogRecBase& operator<<(char const* text) = 0;
    virtual ILogRecBase& operator<<(std::string const& text) = 0;
    virtual ILogRecBase& operator<<(wchar_t const* text) = 0;
    virtual ILogRecBase& operator<<(std::wstring const& text) = 0;

    virtual ILogRecBase& operator<<(bool value) = 0;
    virtual ILogRecBase& operator<<(short value) = 0;
    virtual ILogRecBase& operator<<(unsigned short value) = 0;
    virtual ILogRecBase& operator<<(int value) = 0;
    virtual ILogRecBase& operator<<(unsigned int value) = 0;
    virtual ILogRecBase& operator<<(long value) = 0;
    virtual ILogRecBase& operator<<(unsigned long value) = 0;
    virtual ILogRecBase& operator<<(long long value) = 0;
    virtual ILogRecBase& operator<<(unsigned long long value) = 0;
    virtual ILogRecBase& operator<<(float value) = 0;
    virtual ILogRecBase& operator<<(double value) = 0;
    virtual ILogRecBase& operator<<(long double value) = 0;
    virtual ILogRecBase& operator<<(void const* value) = 0;

    // "category/code", pairs joined by ","; every pair is written, zero pairs included.
    virtual ILogRecBase& operator<<(gen::Result const& r) = 0;
    virtual ILogRecBase& operator<<(gen::Result2 const& r) = 0;
    virtual ILogRecBase& operator<<(gen::Result3 const& r) = 0;

    virtual ILogRecBase& endLine() = 0; // a newline, then flush
    virtual ILogRecBase& decimal() = 0;
    virtual ILogRecBase& hexadecimal() = 0;
    virtual ILogRecBase& fixedNotation() = 0;
    virtual ILogRecBase& scientificNotation() = 0;

    // Sends the record; the destructor does it, so callers rarely need to.
    virtual void commit() = 0;
};

// Manipulators for the inserts: rec << "size " << hex << n << endl.
inline ILogRecBase& endl(ILogRecBase& rec)
{
    return rec.endLine();
}
inline ILogRecBase& dec(ILogRecBase& rec)
{
    return rec.decimal();
}
inline ILogRecBase& hex(ILogRecBase& rec)
{
    return rec.hexadecimal();
}
inline ILogRecBase& fixed(ILogRecBase& rec)
{
    return rec.fixedNotation();
}
inline ILogRecBase& scientific(ILogRecBase& rec)
{
    return rec.scientificNotation();
}

namespace internal {

// Everything of a record but the text inserters.
template <typename Ch>
class LogRec_Impl : public ILogRecBase
{
public:
    // sender may be null (the record then writes nothing); holds a reference on it while the record lives.
    LogRec_Impl(ILogSenderBase<Ch>* sender, int level, std::basic_string<Ch> const& tag);
    ~LogRec_Impl() override;

    LogRec_Impl(LogRec_Impl const&) = delete;
    LogRec_Impl& operator=(LogRec_Impl const&) = delete;

    using ILogRecBase::operator<<;

    ILogRecBase& operator<<(Manipulator manipulator) override;

    ILogRecBase& operator<<(bool value) override { return put(value); }
    ILogRecBase& operator<<(short value) override { return put(value); }
    ILogRecBase& operator<<(unsigned short value) override { return put(value); }
    ILogRecBase& operator<<(int value) override { return put(value); }
    ILogRecBase& operator<<(unsigned int value) override { return put(value); }
    ILogRecBase& operator<<(long value) override { return put(value); }
    ILogRecBase& operator<<(unsigned long value) override { return put(value); }
    ILogRecBase& operator<<(long long value) override { return put(value); }
    ILogRecBase& operator<<(unsigned long long value) override { return put(value); }
    ILogRecBase& operator<<(float value) override { return put(value); }
    ILogRecBase& operator<<(double value) override { return put(value); }
    ILogRecBase& operator<<(long double value) override { return put(value); }
    ILogRecBase& operator<<(void const* value) override { return put(value); }

    ILogRecBase& operator<<(gen::Result const& r) override;
    ILogRecBase& operator<<(gen::Result2 const& r) override;
    ILogRecBase& operator<<(gen::Result3 const& r) override;

    ILogRecBase& endLine() override;
    ILogRecBase& decimal() override;
    ILogRecBase& hexadecimal() override;
    ILogRecBase& fixedNotation() override;
    ILogRecBase& scientificNotation() override;

    void commit() override;

protected:
    bool isEnabled() const { return m_sender != nullptr && m_sender->isEnabled(m_line.level); }
    std::basic_stringstream<Ch>& stream() { return m_stream; }

private:
    template <typename T>
    ILogRecBase& put(T const& value)
    {
        if (isEnabled())
            m_stream << value;
        return *this;
    }
    void putResults(std::initializer_list<gen::Result> records);

    ILogSenderBase<Ch>* m_sender;
    LogLine<Ch> m_line;
    std::basic_stringstream<Ch> m_stream;
    bool m_committed = false;
};

// A record of byte-string (UTF-8) text. Build it on the stack after testing the level, stream the text in, and let
// it go out of scope:
//     auto* sender = LogSender<char>::instance();
//     if (sender->isEnabled(ELogLevel::Error)) {
//         LogRec<char> rec(sender, ELogLevel::Error, "startEncrypt");
//         rec << "Failed to open the input file. Error: " << result;
//     }
template <typename Ch>
class LogRec : public LogRec_Impl<Ch>
{
public:
    using LogRec_Impl<Ch>::LogRec_Impl;
    using LogRec_Impl<Ch>::operator<<;

    ILogRecBase& operator<<(char const* text) override;
    ILogRecBase& operator<<(std::string const& text) override;
    ILogRecBase& operator<<(wchar_t const* text) override;
    ILogRecBase& operator<<(std::wstring const& text) override;
};

extern template class LogRec_Impl<char>;
extern template class LogRec<char>;

} // namespace internal
} // namespace nimbral::logger
