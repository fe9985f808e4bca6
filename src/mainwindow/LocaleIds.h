#pragma once

namespace thisapp::internal {

// The stored identifier when the locale table has a row for it (compared as 32-bit numbers), else none.
bool isKnownLocaleId(int id);

} // namespace thisapp::internal
