#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

using xml::XmlDocument;
using xml::XmlElement;

TEST(XmlDocumentTest, WideTextGivesElementsAndUtf8Attributes)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadWide(L"<root><item name=\"Fran\u00e7ais\" n=\"1\" n=\"2\"/><other/><item name=\"b\"/></root>"));
    XmlElement root = doc.topElement("root");
    ASSERT_FALSE(root.isNull());
    std::vector<XmlElement> items = root.children("item");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].attribute("name"),
        "Fran\xc3\xa7"
        "ais");
    EXPECT_EQ(items[0].attribute("n"), "1") << "the first of repeated attributes counts";
    EXPECT_EQ(items[1].attribute("name"), "b");
    EXPECT_EQ(items[0].nextSibling("item").attribute("name"), "b");
    EXPECT_TRUE(items[1].nextSibling("item").isNull());
}

TEST(XmlDocumentTest, MissingPiecesAreNullOrEmpty)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadUtf8("<a><b x=\"\"/></a>"));
    EXPECT_TRUE(doc.topElement("b").isNull()) << "only top-level elements are found";
    XmlElement b = doc.topElement("a").firstChild("b");
    EXPECT_TRUE(b.hasAttribute("x"));
    EXPECT_FALSE(b.hasAttribute("y"));
    EXPECT_EQ(b.attribute("y"), "");
    XmlElement none;
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.attribute("x"), "");
    EXPECT_TRUE(none.children("b").empty());
    EXPECT_TRUE(none.firstChild("b").isNull());
}

TEST(XmlDocumentTest, MalformedTextIsRefused)
{
    XmlDocument doc;
    EXPECT_FALSE(doc.loadWide(L"<a><b></a>"));
    EXPECT_FALSE(doc.loadUtf8("<a attr=1/>"));
    EXPECT_FALSE(doc.loadUtf8("")) << "a document without an element is not accepted";
    EXPECT_TRUE(doc.topElement("a").isNull());
}
