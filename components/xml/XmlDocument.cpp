/*
 * Hides pugixml behind a pointer to Impl: each load parses into the one owned document, and
 * topElement wraps a node of it in an XmlElement.
 */
#include "xml/XmlDocument.h"

#include <pugixml.hpp>

namespace xml {

struct XmlDocument::Impl
{
    pugi::xml_document document;
};

XmlDocument::XmlDocument()
    : m_impl(std::make_unique<Impl>())
{ }

XmlDocument::~XmlDocument() = default;

bool XmlDocument::loadWide(const wchar_t* text, std::size_t count)
{
    // pugixml counts bytes, so 10 wide characters with a 2-byte wchar_t are 20 bytes.
    pugi::xml_parse_result parsed
        = m_impl->document.load_buffer(text, count * sizeof(wchar_t), pugi::parse_default, pugi::encoding_wchar);
    return static_cast<bool>(parsed);
}

bool XmlDocument::loadUtf8(const std::string& text)
{
    pugi::xml_parse_result parsed
        = m_impl->document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    return static_cast<bool>(parsed);
}

XmlElement XmlDocument::topElement(const char* name) const
{
    return XmlElement(m_impl->document.child(name).internal_object());
}

} // namespace xml
