// Makes the service of a kind.
#pragma once

#include "server/Qel_srv.h"
#include "server/ServerConfig.h"

#include <functional>
#include <memory>

namespace server {

using ServiceFactory = std::function<std::unique_ptr<TQelSrv>(ServiceKind)>;

ServiceFactory DefaultServiceFactory();

} // namespace server
