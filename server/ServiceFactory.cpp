#include "server/ServiceFactory.h"

#include "server/Cc_srv.h"

namespace server {

ServiceFactory DefaultServiceFactory()
{
    return [](ServiceKind kind) -> std::unique_ptr<TQelSrv> {
        switch (kind) {
        case ServiceKind::CanNetwork:
            return std::make_unique<TCCSrv>();
        case ServiceKind::PcanChannel:  // the PCANBasic service comes with its own library
        case ServiceKind::SerialJom16:  // the serial device service comes with the serial port layer
            return nullptr;
        }
        return nullptr;
    };
}

} // namespace server
