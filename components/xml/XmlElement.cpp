/*
 * Each query rebuilds a pugixml node from the stored pointer and wraps any resulting node's
 * pointer again. A null pointer gives an empty node, whose queries return empty text and null
 * elements.
 */
#include "xml/XmlElement.h"

#include <pugixml.hpp>

namespace xml {

namespace {

pugi::xml_node nodeOf(pugi::xml_node_struct* node)
{
    return pugi::xml_node(node);
}

XmlElement elementOf(const pugi::xml_node& node)
{
    return XmlElement(node.internal_object());
}

} // namespace

XmlElement::XmlElement(pugi::xml_node_struct* node)
    : m_node(node)
{ }

std::string XmlElement::name() const
{
    return nodeOf(m_node).name();
}

std::string XmlElement::attribute(const char* name) const
{
    return nodeOf(m_node).attribute(name).value();
}

bool XmlElement::hasAttribute(const char* name) const
{
    return !nodeOf(m_node).attribute(name).empty();
}

XmlElement XmlElement::firstChild(const char* name) const
{
    return elementOf(nodeOf(m_node).child(name));
}

XmlElement XmlElement::nextSibling(const char* name) const
{
    return elementOf(nodeOf(m_node).next_sibling(name));
}

std::vector<XmlElement> XmlElement::children(const char* name) const
{
    std::vector<XmlElement> result;
    // Children are matched by name alone, so a node of another kind with that name, such as a
    // processing instruction, is skipped.
    for (pugi::xml_node child : nodeOf(m_node).children(name)) {
        if (child.type() == pugi::node_element)
            result.push_back(elementOf(child));
    }
    return result;
}

} // namespace xml
