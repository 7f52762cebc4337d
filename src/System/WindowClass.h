#pragma once

#include <QString>

// The class of a window: instance and class names (on X11 the two parts of WM_CLASS).
struct WindowClass {
    QString instanceName;
    QString className;
};
