/*
 * Prints the property by its length, as a string_view need not end in NUL.
 */
#include "fuzz/support/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(std::string_view property)
{
    std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(property.size()), property.data());
    std::abort();
}

} // namespace fuzz
