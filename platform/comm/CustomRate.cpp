// Apart from CommControl.cpp: the kernel's termios2 header cannot stand beside <termios.h>.
#include "platform/comm/CustomRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace platform {

bool setCustomRate(int fd, std::uint32_t baud)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~tcflag_t{CBAUD};
    tio.c_cflag |= BOTHER;
    tio.c_cflag &= ~(tcflag_t{CBAUD} << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace platform
