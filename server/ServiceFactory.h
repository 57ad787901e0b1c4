// Makes the service of a kind; the kinds without a service yet give none.
#pragma once

#include "server/Qel_srv.h"
#include "server/ServerConfig.h"

#include <functional>
#include <memory>

namespace server {

using ServiceFactory = std::function<std::unique_ptr<TQelSrv>(ServiceKind)>;

ServiceFactory DefaultServiceFactory();

} // namespace server
