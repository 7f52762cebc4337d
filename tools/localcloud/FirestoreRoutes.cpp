#include "LocalCloud.h"

void registerFirestoreRoutes(LocalCloud&) {}
