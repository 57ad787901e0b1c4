// What the bus layer tells the user by itself: a line on standard error, named as the program's.
#pragma once

#include <string>

namespace platform::can {

void tellOnStandardError(const std::string& text);

} // namespace platform::can
