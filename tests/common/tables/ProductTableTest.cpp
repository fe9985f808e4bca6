/*
 * Checks the product table. findProductInfo fills a record by product id and reports whether the
 * id was found, and productNameById gives the name or an empty string. The running program's
 * product record and the maker domain must agree with the table entry.
 */
#include "tables/ProductTable.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using nimbral::findProductInfo;
using nimbral::productNameById;
using nimbral::SProductInfo;

TEST(ProductTable, FindsThisProduct)
{
    SProductInfo<char> info;
    ASSERT_TRUE(findProductInfo(info, 10));
    EXPECT_EQ(info.id, 10u);
    EXPECT_EQ(info.parentId, 0u);
    EXPECT_EQ(info.firstCode, 1u);
    EXPECT_EQ(info.name, "Quorvane");
    // The guid is compared with the table constant rather than spelled out; its form is checked
    // separately below.
    EXPECT_EQ(info.guid, nimbral::kQuorvaneProductInfo.guid);
    EXPECT_EQ(info.secondCode, 100u);
}

TEST(ProductTable, UnknownIdLeavesTheRecordUntouched)
{
    for (unsigned long id : {0ul, 1ul, 11ul, 100ul}) {
        // Marker values in every field show that a miss writes nothing into the record.
        SProductInfo<char> info{7, 8, 9, "name", "guid", 11};
        EXPECT_FALSE(findProductInfo(info, id)) << id;
        EXPECT_EQ(info.id, 7u);
        EXPECT_EQ(info.parentId, 8u);
        EXPECT_EQ(info.firstCode, 9u);
        EXPECT_EQ(info.name, "name");
        EXPECT_EQ(info.guid, "guid");
        EXPECT_EQ(info.secondCode, 11u);
    }
}

TEST(ProductTable, NameById)
{
    EXPECT_EQ(productNameById(10), "Quorvane");
    EXPECT_EQ(productNameById(0), "");
    EXPECT_EQ(productNameById(12345), "");
}

TEST(ProductTable, GuidIsBracedUpperCaseHex)
{
    const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
    // The 38 characters are two braces, 32 hex digits and four hyphens.
    EXPECT_EQ(nimbral::kQuorvaneProductInfo.guid.size(), 38u);
    EXPECT_TRUE(std::regex_match(nimbral::kQuorvaneProductInfo.guid, form)) << nimbral::kQuorvaneProductInfo.guid;
}

TEST(ProductTable, RunningProductIsThisProduct)
{
    EXPECT_EQ(thisapp::kProductInfo.id, nimbral::kQuorvaneProductInfo.id);
    EXPECT_EQ(thisapp::kProductInfo.parentId, 0u);
    EXPECT_EQ(thisapp::kProductInfo.name, "Quorvane");
    EXPECT_EQ(thisapp::kProductInfo.guid, nimbral::kQuorvaneProductInfo.guid);
}

TEST(ProductTable, MakerDomainIsALowerCaseHostName)
{
    const std::string domain = nimbral::kMakerDomain;
    EXPECT_EQ(domain, "quorvane.example");
    EXPECT_NE(domain.find('.'), std::string::npos);
    // Only ASCII capitals are rejected; digits, hyphens and dots pass.
    for (char c : domain)
        EXPECT_FALSE(c >= 'A' && c <= 'Z') << domain;
}
