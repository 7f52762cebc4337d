#pragma once

#include "UI/Picker/MenuBarController.h"

// The real platform roles of the tray controller (X11, Qt's tray icon).
namespace MenuBarSystemRoles {
MenuBarController::Roles make();
}
