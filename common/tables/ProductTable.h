#pragma once

// The maker's products and the identity of this one. The settings store and the per-user folders are named from
// these rows, so changing a name or the maker domain moves every user's settings and log to a new place.

#include "tables/ProductInfo.h"

#include <string>

namespace nimbral {

// The maker's internet domain, lower case. It names the settings folder under ~/.config and the hidden per-user
// data folder; start-up also gives it to the toolkit as the organisation domain.
inline constexpr char kMakerDomain[] = "quorvane.example";

inline const SProductInfo<char> kQuorvaneProductInfo{
    10, 0, 1, "Quorvane", "{715C9764-6579-40EE-8FE6-9988DF1A928A}", 100};

// Only this product's row: nothing here looks up another product, and a parent id of 0 needs no parent row.
inline const SProductInfo<char> kProducts[] = {kQuorvaneProductInfo};

// Copies the first row with this id into out and returns true; returns false and leaves out alone when none has it.
bool findProductInfo(SProductInfo<char>& out, unsigned long productId);

// The name of the first row with this id, or "" when none has it.
std::string productNameById(unsigned long productId);

} // namespace nimbral

namespace thisapp {

// The product of the running application.
inline const nimbral::SProductInfo<char> kProductInfo = nimbral::kQuorvaneProductInfo;

} // namespace thisapp
