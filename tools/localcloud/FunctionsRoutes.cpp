#include "LocalCloud.h"

void registerFunctionsRoutes(LocalCloud&) {}
