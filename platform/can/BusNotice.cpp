/*
 * Writes a message as one line to standard error, after the program's short name.
 */
#include "platform/can/BusNotice.h"

#include <cerrno>
#include <cstdio>

namespace platform::can {

void tellOnStandardError(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

} // namespace platform::can
