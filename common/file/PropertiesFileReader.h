#pragma once

#include "err/Result.h"
#include "file/PropertiesParser.h"
#include "file/StringUtils.h"
#include "file/TextFileReader.h"
#include "file/VariablesSetter.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <string>

namespace nimbral::file {

template <class C>
class IPropertiesKeyFilter
{
public:
    virtual ~IPropertiesKeyFilter() = default;
    // False drops the pair.
    virtual bool accept(std::basic_string<C> const& key) = 0;
};

template <class C>
class IPropertiesExpander
{
public:
    virtual ~IPropertiesExpander() = default;
    // May rewrite the text in place; called on the key, then on the value.
    virtual void expand(std::basic_string<C>& text) = 0;
};

// Reads "key=value" files and hands every pair to a setter.
template <class C>
class IPropertiesFileReader
{
public:
    using Setter = vars::internal::IVariablesSetter<C>;
    using Filter = IPropertiesKeyFilter<C>;
    using Expander = IPropertiesExpander<C>;
    using String = std::basic_string<C>;

    virtual ~IPropertiesFileReader() = default;
    virtual gen::Result read(String const& path, Setter* setter, int defaultEncoding) = 0;
    virtual gen::Result read(
        String const& path, Setter* setter, bool ignoreFilter, String const& keyPrefix, int defaultEncoding)
        = 0;
    // The filter is passed but not applied (ignoreFilter is true).
    virtual gen::Result read(
        String const& path, Setter* setter, Filter* filter, Expander* expander, int defaultEncoding)
        = 0;
    virtual gen::Result read(
        String const& path, Setter* setter, Filter* filter, Expander* expander, bool ignoreFilter, int defaultEncoding)
        = 0;
    // The full form: the filter applies only when given and ignoreFilter is false; keyPrefix goes in front
    // of every key. Returns {5,5} for an empty path or no setter, the open failure of the text reader, or
    // the first failing setter result (reading goes on after it).
    virtual gen::Result read(String const& path, Setter* setter, Filter* filter, Expander* expander, bool ignoreFilter,
        String const& keyPrefix, int defaultEncoding)
        = 0;
    // Ends a read in progress (from another thread) before its next line.
    virtual void stop() = 0;
};

namespace internal {

template <class C, class Reader = TextFileReader<C>>
class PropertiesFileReader;

// Reader is the line source (TextFileReader<char> in the program).
template <class Reader>
class PropertiesFileReader<char, Reader> : public IPropertiesFileReader<char>
{
public:
    PropertiesFileReader() = default;
    ~PropertiesFileReader() override { stop(); }

    gen::Result read(std::string const& path, Setter* setter, int defaultEncoding) override
    {
        return read(path, setter, nullptr, nullptr, true, std::string(), defaultEncoding);
    }

    gen::Result read(std::string const& path, Setter* setter, bool ignoreFilter, std::string const& keyPrefix,
        int defaultEncoding) override
    {
        return read(path, setter, nullptr, nullptr, ignoreFilter, keyPrefix, defaultEncoding);
    }

    gen::Result read(
        std::string const& path, Setter* setter, Filter* filter, Expander* expander, int defaultEncoding) override
    {
        return read(path, setter, filter, expander, true, std::string(), defaultEncoding);
    }

    gen::Result read(std::string const& path, Setter* setter, Filter* filter, Expander* expander, bool ignoreFilter,
        int defaultEncoding) override
    {
        return read(path, setter, filter, expander, ignoreFilter, std::string(), defaultEncoding);
    }

    gen::Result read(std::string const& path, Setter* setter, Filter* filter, Expander* expander, bool ignoreFilter,
        std::string const& keyPrefix, int defaultEncoding) override;

    void stop() override { m_stopped.set(true); }

private:
    struct SPairTarget
    {
        Setter* setter;
        Filter* filter;
        Expander* expander;
        std::string const& keyPrefix;
        gen::Result result;
    };

    static void deliver(std::string const& logicalLine, SPairTarget& target);

    sync::internal::SafeData<sync::Locker, bool> m_stopped{false};
};

template <class Reader>
gen::Result PropertiesFileReader<char, Reader>::read(std::string const& path, Setter* setter, Filter* filter,
    Expander* expander, bool ignoreFilter, std::string const& keyPrefix, int defaultEncoding)
{
    if (path.empty() || setter == nullptr)
        return {5, 5};
    m_stopped.set(false);
    Reader reader;
    gen::Result opened = reader.open(path, defaultEncoding);
    if (opened.isSet())
        return opened;

    SPairTarget target{setter, ignoreFilter ? nullptr : filter, expander, keyPrefix, {}};
    std::string logical;
    std::string line;
    while (!m_stopped.get() && reader.readLine(line)) {
        if (isCommentLine(line))
            continue;
        cleanLine(line);
        if (line.empty())
            continue;
        bool continues = cutContinuation(line);
        logical += line;
        if (continues)
            continue;
        deliver(logical, target);
        logical.clear();
    }
    // A line still continued at the end of the file is dropped.
    return target.result;
}

template <class Reader>
void PropertiesFileReader<char, Reader>::deliver(std::string const& logicalLine, SPairTarget& target)
{
    std::string key;
    std::string value;
    splitKeyValue(logicalLine, key, value);
    str::trim(key);
    if (key.empty())
        return;
    if (target.expander != nullptr) {
        target.expander->expand(key);
        target.expander->expand(value);
        str::trim(key);
        if (key.empty())
            return;
    }
    key = target.keyPrefix + key;
    if (target.filter != nullptr && !target.filter->accept(key))
        return;
    gen::Result result = target.setter->setVariable(key, value, vars::internal::SVariableOptions{false, 1});
    if (result.isSet() && !target.result.isSet())
        target.result = result;
}

} // namespace internal
} // namespace nimbral::file
