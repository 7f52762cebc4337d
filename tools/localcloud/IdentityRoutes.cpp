#include "LocalCloud.h"

void registerIdentityRoutes(LocalCloud&) {}
