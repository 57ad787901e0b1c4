// Kept apart: the kernel's termios2 header cannot live beside <termios.h>.
#include "sim/controller/serial/LineSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim::controller {

std::uint32_t terminalSpeed(int fd)
{
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return 0;
    return tio.c_ospeed;
}

} // namespace sim::controller
