/*
 * Makes a test's folder with mkdtemp, which fills in the X's in place, throwing on failure.
 */
#include "ServerTestSupport.h"

#include <cstdlib>
#include <stdexcept>

namespace servertest {

std::string makeTempDir(const char* tag)
{
    std::string pattern = std::string("/tmp/") + tag + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    return pattern;
}

} // namespace servertest
