/*
 * Registers the public version route, which answers 200 with the release version and URL from the
 * context.
 */
#include "app_routes.h"

namespace savdix::backoffice {

void addAppRoutes(Router& router, ServerContext& context) {
    router.get("/api/v1", "/app/version", Access::Public, [&context](const Call&) {
        return Reply{
            200, {{"version", context.release.version}, {"url", context.release.url}}, {}, {}};
    });
}

}  // namespace savdix::backoffice
