#pragma once

#include "Models/FocusedTarget.h"
#include "Models/InsertionMethod.h"
#include "Models/InsertionResult.h"
#include "Models/RenderedPrompt.h"
#include "Protocols/TextDelivering.h"
#include "Services/Delivery/AccessibilityService.h"
#include "Services/Delivery/DeliveryWaits.h"
#include "System/KeyStrokes.h"
#include "System/Pasteboard.h"
#include "System/Workspace.h"
#include "Utilities/Sleeper.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

// Delivers rendered text into the captured field of another application: through the
// accessibility interface, by pasting it through the clipboard (which is put back afterwards),
// or by only copying it. Never throws: every outcome is an InsertionResult. Deliveries run one
// at a time; a second one waits for the first.
class InsertionService final : public QObject, public TextDelivering {
    Q_OBJECT
public:
    // What the service reads afresh at every delivery (the permission flags and the preference).
    struct Inputs {
        std::function<bool()> accessibilityGranted;
        std::function<bool()> postEventGranted;
        std::function<InsertionMethod()> preferredInsertionMethod;
    };
    struct Roles {
        std::shared_ptr<AccessibilityService> accessibility;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<KeyStrokes> keyStrokes;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<Sleeper> sleeper = Sleeper::system();
    };

    InsertionService(Inputs inputs, Roles roles, QObject* parent = nullptr);

    QCoro::Task<InsertionResult> insert(RenderedPrompt prompt, std::shared_ptr<FocusedTarget> target) override;

    // The stroke that pastes into a window of this class.
    static KeyStrokes::PasteStroke pasteStrokeFor(const WindowClass& windowClass);

private:
    QCoro::Task<InsertionResult> deliver(const RenderedPrompt& prompt, std::shared_ptr<FocusedTarget> target);
    std::optional<InsertionResult> attemptAccessibilityInsertion(const RenderedPrompt& prompt, const FocusedTarget& target);
    QCoro::Task<InsertionResult> attemptClipboardPaste(const RenderedPrompt& prompt, std::shared_ptr<FocusedTarget> target);
    InsertionResult copyOnly(const RenderedPrompt& prompt);
    // How the target took the pasted text: it asked for it, it put it on the selection itself
    // (to paste its own copy), or not at all (it did not ask within the longer wait, quit, or
    // the user copied something else meanwhile).
    enum class Take { taken, takenOver, notTaken };
    // After the key stroke; never over before the fixed wait.
    QCoro::Task<Take> waitUntilTaken(Pasteboard::Selection selection, const QString& text, quint32 window,
                                     std::shared_ptr<RunningApplication> application, int requestsBeforeStroke);
    // Whether another window of the target's application is in front of the one pasted into.
    bool targetStillInFront(const FocusedTarget& target, quint32 activatedWindow);
    bool showsADialog(quint32 window, const std::shared_ptr<RunningApplication>& application);

    QCoro::Task<> acquireTurn();
    void releaseTurn();

    Inputs m_inputs;
    Roles m_roles;
    bool m_busy = false;
    std::deque<std::shared_ptr<QObject>> m_waiting;
};
