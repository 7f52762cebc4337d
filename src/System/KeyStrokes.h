#pragma once

// Synthetic key strokes sent to the window that has the keyboard focus.
class KeyStrokes {
public:
    enum class PasteStroke { controlV, controlShiftV, shiftInsert };

    virtual ~KeyStrokes() = default;
    // Whether key strokes can be sent at all on this display.
    virtual bool isAvailable() = 0;
    // Releases the modifiers the user still holds, then sends the stroke; true when every event
    // was made and sent.
    virtual bool postPaste(PasteStroke stroke) = 0;
};
