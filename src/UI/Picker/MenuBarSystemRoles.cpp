/*
 * Makes a new set of the four roles at each call, with the click monitor given this process's id.
 */
#include "UI/Picker/MenuBarSystemRoles.h"

#include "System/linux/QtTrayIcon.h"
#include "System/linux/X11CompositorStatus.h"
#include "System/linux/X11OutsideClickMonitor.h"
#include "System/linux/X11PanelWindowHooks.h"

#include <QCoreApplication>

MenuBarController::Roles MenuBarSystemRoles::make() {
    // The values are matched to the fields of Roles by position, so their order must follow the
    // struct.
    return MenuBarController::Roles{std::make_shared<QtTrayIcon>(),
                                    std::make_shared<X11OutsideClickMonitor>(QCoreApplication::applicationPid()),
                                    std::make_shared<X11CompositorStatus>(), std::make_shared<X11PanelWindowHooks>()};
}
