/*
 * Maps a service kind to a newly made service object that the caller owns.
 */
#include "server/ServiceFactory.h"

#include "server/Cc_srv.h"
#include "server/Jom2780srv.h"
#include "server/Pcan_srv.h"

namespace server {

ServiceFactory DefaultServiceFactory()
{
    return [](ServiceKind kind) -> std::unique_ptr<TQelSrv> {
        switch (kind) {
        case ServiceKind::CanNetwork: return std::make_unique<TCCSrv>();
        case ServiceKind::PcanChannel: return std::make_unique<TPCANSrv>();
        case ServiceKind::SerialJom16: return std::make_unique<TJom2780Srv>();
        }
        // A kind with no case above yields null, which the caller must check for.
        return nullptr;
    };
}

} // namespace server
