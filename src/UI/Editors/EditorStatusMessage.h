#pragma once

#include <QString>

// The one status line under an editor's form: red for a failure; a confirmation is green in the
// prompt editors and in the secondary colour in the skill editor.
struct EditorStatusMessage {
    QString text;
    bool isError = false;

    friend bool operator==(const EditorStatusMessage&, const EditorStatusMessage&) = default;
};
