#pragma once

#include <string>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace xml {

// A read-only view of one element of an XmlDocument; valid while the document lives.
// A default-constructed element is null and answers every query with nothing.
class XmlElement
{
public:
    XmlElement() = default;
    explicit XmlElement(pugi::xml_node_struct* node);

    bool isNull() const { return m_node == nullptr; }
    std::string name() const;

    // The value of the first attribute of that name, in UTF-8; empty when it is absent.
    std::string attribute(const char* name) const;
    bool hasAttribute(const char* name) const;

    // The first child element of that name; null when there is none.
    XmlElement firstChild(const char* name) const;
    // The next sibling element of that name; null when there is none.
    XmlElement nextSibling(const char* name) const;
    // Every direct child element of that name, in document order.
    std::vector<XmlElement> children(const char* name) const;

private:
    pugi::xml_node_struct* m_node = nullptr;
};

} // namespace xml
