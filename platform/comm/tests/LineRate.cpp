// Apart from the tests: the kernel's termios2 header cannot stand beside <termios.h>.
#include "LineRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace commtest {

std::uint32_t lineRate(int fd)
{
    struct termios2 tio {};
    return ioctl(fd, TCGETS2, &tio) == 0 ? tio.c_ospeed : 0;
}

} // namespace commtest
