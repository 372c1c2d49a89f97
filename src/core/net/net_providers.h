#pragma once

#include "core/net/api_client.h"
#include "core/net/connectivity_service.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The one API client, on the platform's secure store and a direct network manager.
extern const ValueProvider<ApiClient> apiProvider;
// The connectivity monitor, on the environment's connectivity source.
extern const ValueProvider<ConnectivityService> connectivityProvider;

}  // namespace savdix
