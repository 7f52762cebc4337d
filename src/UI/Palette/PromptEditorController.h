#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The owner of the window prompt editor's window, one for the process. Nothing in the system opens
// that window, so the controller never has one: close() (the editor's Cancel and a successful
// save) finds nothing to close.
class PromptEditorController final : public QObject {
    Q_OBJECT
public:
    static PromptEditorController& shared();

    QWidget* window() const { return m_window; }
    // Closes the controller's window, if it has one.
    void close();
    // The window's closing: the controller lets go of it and of the editor it hosts.
    void windowWillClose();

private:
    PromptEditorController() = default;

    QPointer<QWidget> m_window;
};
