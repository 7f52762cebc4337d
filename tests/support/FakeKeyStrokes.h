#pragma once

#include "System/KeyStrokes.h"

#include <QList>

#include <functional>

// Records the strokes sent.
class FakeKeyStrokes final : public KeyStrokes {
public:
    bool available = true;
    bool posts = true;
    QList<PasteStroke> sent;
    std::function<void()> onPost;
    // The application that gets the stroke, after onPost (it asks for the text, or not).
    std::function<void(PasteStroke)> target;

    bool isAvailable() override { return available; }
    bool postPaste(PasteStroke stroke) override {
        if (!posts) return false;
        sent.append(stroke);
        if (onPost) onPost();
        if (target) target(stroke);
        return true;
    }
};
