#include "LocalCloud.h"

void registerGoogleRoutes(LocalCloud&) {}
