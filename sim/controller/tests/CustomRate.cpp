// Kept apart: the kernel's termios2 header cannot live beside <termios.h>.
#include "CustomRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim::controller::testing {

bool setCustomRate(int fd, std::uint32_t baud)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace sim::controller::testing
