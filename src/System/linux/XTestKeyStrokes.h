#pragma once

#include "System/KeyStrokes.h"

// Key strokes through the XTEST extension on Qt's X11 connection: they reach the window with
// the keyboard focus as if typed.
class XTestKeyStrokes final : public KeyStrokes {
public:
    bool isAvailable() override;
    bool postPaste(PasteStroke stroke) override;
};
