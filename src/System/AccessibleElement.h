#pragma once

// An element of another application's accessibility tree (the accessibility role implements
// it). Holders keep a shared reference for as long as they need the element.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
};
