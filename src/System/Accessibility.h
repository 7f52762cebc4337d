#pragma once

#include "System/AccessibleElement.h"

#include <QtGlobal>

#include <memory>

// The accessibility interface of the desktop: where the keyboard focus is, and the elements of
// other applications.
class Accessibility {
public:
    virtual ~Accessibility() = default;
    // The element that has the keyboard focus anywhere on the desktop; nullptr when none is known.
    virtual std::shared_ptr<AccessibleElement> focusedElement() = 0;
    // The element focused inside the application with this process id; nullptr when none.
    virtual std::shared_ptr<AccessibleElement> focusedElement(qint32 processIdentifier) = 0;
    // The application's own element. Making it asks the application nothing.
    virtual std::shared_ptr<AccessibleElement> applicationElement(qint32 processIdentifier) = 0;
};
