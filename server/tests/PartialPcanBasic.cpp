// A PCANBasic library that lacks all but one of the entry points the server looks up.
#include "platform/pcanbasic/PCANBasic.h"

TPCANStatus CAN_Initialize(TPCANHandle, TPCANBaudrate, TPCANType, std::uint32_t, std::uint16_t)
{
    return PCAN_ERROR_OK;
}
