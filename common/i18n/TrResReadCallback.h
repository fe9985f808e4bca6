#pragma once

#include <string>

namespace nimbral::trres::internal {

// Receives what a translation-file reader finds, in file order.
template <class C>
class ITrResReadCallback
{
public:
    using String = std::basic_string<C>;

    virtual ~ITrResReadCallback() = default;
    // One valid include line of the file's head.
    virtual void include(const String& path) = 0;
    // One valid entry.
    virtual void entry(const String& context, const String& source, const String& translation) = 0;
    virtual void idEntry(const String& id, const String& context, const String& source, const String& translation) = 0;
    virtual void idTranslation(const String& id, const String& translation) = 0;
};

} // namespace nimbral::trres::internal
