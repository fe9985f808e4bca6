#pragma once

#include "xml/XmlElement.h"

#include <cstddef>
#include <memory>
#include <string>

namespace xml {

// An XML document parsed in memory. Elements handed out stay valid until the next load or destruction.
class XmlDocument
{
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Parses wide text with the default parse options; false when the text is not accepted.
    bool loadWide(const wchar_t* text, std::size_t count);
    bool loadWide(const std::wstring& text) { return loadWide(text.data(), text.size()); }
    // Parses UTF-8 text with the default parse options; false when the text is not accepted.
    bool loadUtf8(const std::string& text);

    // The first top-level element of that name; null when there is none.
    XmlElement topElement(const char* name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace xml
