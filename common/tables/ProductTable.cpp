/*
 * Finds product rows by id with a linear scan of kProducts that stops at the first match; both
 * public lookups share that scan.
 */
#include "tables/ProductTable.h"

namespace nimbral {

namespace {

const SProductInfo<char>* productById(unsigned long productId)
{
    for (const SProductInfo<char>& row : kProducts) {
        if (row.id == productId)
            return &row;
    }
    return nullptr;
}

} // namespace

bool findProductInfo(SProductInfo<char>& out, unsigned long productId)
{
    const SProductInfo<char>* row = productById(productId);
    if (row == nullptr)
        return false;
    out = *row;
    return true;
}

std::string productNameById(unsigned long productId)
{
    const SProductInfo<char>* row = productById(productId);
    // An unknown id gives an empty string, the same as a row whose name is empty.
    return row == nullptr ? std::string() : row->name;
}

} // namespace nimbral
