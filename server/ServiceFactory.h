// Makes the service of a kind.
#pragma once

#include "server/PCANBasicClass.h"
#include "server/Qel_srv.h"
#include "server/ServerConfig.h"

#include <functional>
#include <memory>

namespace server {

using ServiceFactory = std::function<std::unique_ptr<TQelSrv>(ServiceKind)>;

// notice: how the PCANBasic service tells the user about its library (empty: a line on stderr).
ServiceFactory DefaultServiceFactory(LoaderNotice notice = {});

} // namespace server
