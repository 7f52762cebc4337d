#include "Services/Delivery/InsertionService.h"

#include <QCoroSignal>

#include <chrono>

namespace {
const QString noTargetMessage = QStringLiteral(
    "We couldn't find an editable text field. Copy instead, or click a field and press your Kestavine hotkey.");
const QString secureFieldMessage =
    QStringLiteral("Password fields are protected. Copy instead if you want to paste manually.");
const QString insertedMessage = QStringLiteral("Prompt inserted with Accessibility.");
const QString noPostEventMessage =
    QStringLiteral("Allow keyboard event posting to enable paste fallback, or copy instead.");
const QString copiedMessage = QStringLiteral("Prompt copied to clipboard.");
const QString clipboardFailedMessage = QStringLiteral("Kestavine couldn't put the prompt on the clipboard.");

InsertionResult failure(const QString& message, InsertionFailureReason reason) {
    return InsertionResult{false, std::nullopt, message, reason};
}

QString nameOr(const FocusedTarget& target, const char* fallback) {
    return target.applicationName.value_or(QString::fromLatin1(fallback));
}

// Window classes (instance or class part, any case) that paste with Control+Shift+V.
const QStringList terminalClasses = {
    QStringLiteral("gnome-terminal-server"), QStringLiteral("konsole"),   QStringLiteral("xfce4-terminal"),
    QStringLiteral("kitty"),                 QStringLiteral("Alacritty"), QStringLiteral("org.wezfurlong.wezterm"),
    QStringLiteral("tilix"),                 QStringLiteral("terminator"), QStringLiteral("foot"),
    QStringLiteral("mate-terminal"),         QStringLiteral("lxterminal"), QStringLiteral("qterminal"),
    QStringLiteral("Terminal"),              QStringLiteral("Guake"),     QStringLiteral("Tilda"),
};
// These paste the primary selection, with Shift+Insert.
const QStringList primarySelectionClasses = {QStringLiteral("xterm"), QStringLiteral("URxvt")};

bool matches(const QStringList& list, const WindowClass& windowClass) {
    for (const QString& name : {windowClass.instanceName, windowClass.className}) {
        if (!name.isEmpty() && list.contains(name, Qt::CaseInsensitive)) return true;
    }
    return false;
}
} // namespace

InsertionService::InsertionService(Inputs inputs, Roles roles, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_roles(std::move(roles)) {}

KeyStrokes::PasteStroke InsertionService::pasteStrokeFor(const WindowClass& windowClass) {
    if (matches(primarySelectionClasses, windowClass)) return KeyStrokes::PasteStroke::shiftInsert;
    if (matches(terminalClasses, windowClass)) return KeyStrokes::PasteStroke::controlShiftV;
    return KeyStrokes::PasteStroke::controlV;
}

// A waiting delivery's place in the queue; granted() lets it run.
class DeliveryTurn final : public QObject {
    Q_OBJECT
public:
    Q_SIGNAL void granted();
};

QCoro::Task<> InsertionService::acquireTurn() {
    if (!m_busy) {
        m_busy = true;
        co_return;
    }
    auto turn = std::make_shared<DeliveryTurn>();
    m_waiting.push_back(turn);
    co_await qCoro(turn.get(), &DeliveryTurn::granted);
}

void InsertionService::releaseTurn() {
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The next delivery resumes on a later turn of the event loop, never inside this one.
    auto next = std::static_pointer_cast<DeliveryTurn>(m_waiting.front());
    m_waiting.pop_front();
    QMetaObject::invokeMethod(next.get(), [next] { Q_EMIT next->granted(); }, Qt::QueuedConnection);
}

QCoro::Task<InsertionResult> InsertionService::insert(RenderedPrompt prompt, std::shared_ptr<FocusedTarget> target) {
    co_await acquireTurn();
    struct Release {
        InsertionService* service;
        ~Release() { service->releaseTurn(); }
    } release{this};
    const InsertionResult result = co_await deliver(prompt, std::move(target));
    co_return result;
}

QCoro::Task<InsertionResult> InsertionService::deliver(const RenderedPrompt& prompt,
                                                       std::shared_ptr<FocusedTarget> target) {
    if (!target) co_return failure(noTargetMessage, InsertionFailureReason::noFocusedTarget);
    if (AccessibilityService::isSecureField(*target))
        co_return failure(secureFieldMessage, InsertionFailureReason::secureField);
    if (target->element) target->element->beginOperation();

    switch (m_inputs.preferredInsertionMethod()) {
    case InsertionMethod::hybrid:
    case InsertionMethod::accessibility:
        if (auto result = attemptAccessibilityInsertion(prompt, *target)) co_return *result;
        [[fallthrough]];
    case InsertionMethod::clipboardPaste: {
        const InsertionResult result = co_await attemptClipboardPaste(prompt, std::move(target));
        co_return result;
    }
    case InsertionMethod::copiedOnly:
        co_return copyOnly(prompt);
    }
    co_return copyOnly(prompt);
}

std::optional<InsertionResult> InsertionService::attemptAccessibilityInsertion(const RenderedPrompt& prompt,
                                                                              const FocusedTarget& target) {
    if (!m_inputs.accessibilityGranted() || AccessibilityService::isSecureField(target)) return std::nullopt;
    if (!m_roles.accessibility->isValueSettable(target)) return std::nullopt;
    if (!m_roles.accessibility->insertText(prompt.text, target)) return std::nullopt;
    return InsertionResult{true, InsertionMethod::accessibility, insertedMessage, std::nullopt};
}

InsertionResult InsertionService::copyOnly(const RenderedPrompt& prompt) {
    if (!m_roles.pasteboard->writeText(Pasteboard::Selection::clipboard, prompt.text))
        return failure(clipboardFailedMessage, InsertionFailureReason::unknown);
    return InsertionResult{true, InsertionMethod::copiedOnly, copiedMessage, std::nullopt};
}

QCoro::Task<InsertionResult> InsertionService::attemptClipboardPaste(const RenderedPrompt& prompt,
                                                                     std::shared_ptr<FocusedTarget> target) {
    if (!m_inputs.postEventGranted()) co_return failure(noPostEventMessage, InsertionFailureReason::postEventUnavailable);

    Pasteboard& pasteboard = *m_roles.pasteboard;
    const QString& text = prompt.text;
    using Selection = Pasteboard::Selection;
    const PasteboardContents clipboard = co_await pasteboard.snapshot(Selection::clipboard);
    std::optional<PasteboardContents> primary;

    // Puts back what the user had, unless the user has copied something else meanwhile.
    auto restore = [&] {
        if (pasteboard.holdsWrittenText(Selection::clipboard, text)) pasteboard.restore(Selection::clipboard, clipboard);
        if (primary && pasteboard.holdsWrittenText(Selection::primary, text))
            pasteboard.restore(Selection::primary, *primary);
    };

    if (!pasteboard.writeText(Selection::clipboard, text)) {
        pasteboard.restore(Selection::clipboard, clipboard);
        co_return failure(clipboardFailedMessage, InsertionFailureReason::unknown);
    }

    bool activated = false;
    if (target->application) {
        std::shared_ptr<RunningApplication> application = target->application;
        activated = co_await m_roles.workspace->activate(std::move(application), target->windowID,
                                                         DeliveryWaits::activation);
    }
    if (!activated) {
        restore();
        co_return failure(QStringLiteral("Kestavine couldn't reactivate %1. Copy instead.")
                              .arg(nameOr(*target, "the previous app")),
                          InsertionFailureReason::appReactivationFailed);
    }

    const quint32 activatedWindow = m_roles.workspace->activeWindow();

    // An application-level target may have put its focus in a password field.
    if (target->role == QLatin1String(AccessibilityService::applicationRole) && m_inputs.accessibilityGranted()) {
        auto focused = m_roles.accessibility->captureFocusedTarget(target->application);
        if (focused && AccessibilityService::isSecureField(*focused)) {
            restore();
            co_return failure(secureFieldMessage, InsertionFailureReason::secureField);
        }
    }

    co_await m_roles.sleeper->sleep(DeliveryWaits::beforeStroke);

    // Another window that came forward meanwhile (the picker again, by its shortcut) would get
    // the stroke; only the target's own (a dialog of it) may.
    if (!targetStillInFront(*target, activatedWindow)) {
        restore();
        co_return failure(QStringLiteral("Kestavine couldn't reactivate %1. Copy instead.")
                              .arg(nameOr(*target, "the previous app")),
                          InsertionFailureReason::appReactivationFailed);
    }

    // A copy the user made meanwhile would be pasted in place of the prompt; it stays.
    if (!pasteboard.holdsWrittenText(Selection::clipboard, text))
        co_return failure(clipboardFailedMessage, InsertionFailureReason::unknown);

    quint32 window = m_roles.workspace->activeWindow();
    if (!window) window = target->windowID;
    const KeyStrokes::PasteStroke stroke = pasteStrokeFor(m_roles.workspace->windowClass(window));
    const Selection pasted = stroke == KeyStrokes::PasteStroke::shiftInsert ? Selection::primary : Selection::clipboard;
    if (pasted == Selection::primary) {
        primary = co_await pasteboard.snapshot(Selection::primary);
        pasteboard.writeText(Selection::primary, text);
    }
    // Only what the target asks after the stroke is its paste (some look at every new copy).
    const int requestsBeforeStroke = pasteboard.requestsFrom(pasted, window);
    if (!m_roles.keyStrokes->postPaste(stroke)) {
        restore();
        co_return failure(QStringLiteral("Kestavine couldn't send the paste keystroke to %1. Copy instead.")
                              .arg(nameOr(*target, "the current app")),
                          InsertionFailureReason::postEventUnavailable);
    }

    const Take take = co_await waitUntilTaken(pasted, text, window, target->application, requestsBeforeStroke);
    if (take == Take::takenOver) {
        // The target put the text on the selection itself and pastes its own copy: give it the
        // fixed wait, then the user's clipboard comes back over the target's copy of the prompt.
        co_await m_roles.sleeper->sleep(DeliveryWaits::afterStroke);
        if (pasteboard.isOwnedByApplicationOf(pasted, window))
            pasteboard.restore(pasted, pasted == Selection::clipboard ? clipboard : primary.value_or(PasteboardContents{}));
    }
    restore();
    if (take == Take::notTaken)
        co_return failure(QStringLiteral("%1 didn't take the pasted text. Copy instead.")
                              .arg(nameOr(*target, "the current app")),
                          InsertionFailureReason::unknown);
    co_return InsertionResult{true, InsertionMethod::clipboardPaste,
                              QStringLiteral("Prompt pasted into %1.").arg(nameOr(*target, "the current app")),
                              std::nullopt};
}

QCoro::Task<InsertionService::Take>
InsertionService::waitUntilTaken(Pasteboard::Selection selection, const QString& text, quint32 window,
                                 std::shared_ptr<RunningApplication> application, int requestsBeforeStroke) {
    Pasteboard& pasteboard = *m_roles.pasteboard;
    co_await m_roles.sleeper->sleep(DeliveryWaits::afterStroke);
    // Without the target's window its requests cannot be told from others: the fixed wait it is.
    if (!window) co_return Take::taken;
    // A target that asks before it shows a dialog of its own (a terminal that looks whether the
    // text is safe to paste) takes the text only with a request made after the dialog came up.
    int earlierRequests = requestsBeforeStroke;
    bool dialogSeen = false;
    auto asked = [&] {
        if (!dialogSeen && showsADialog(window, application)) {
            dialogSeen = true;
            earlierRequests = pasteboard.requestsFrom(selection, window);
        }
        return pasteboard.requestsFrom(selection, window) - earlierRequests;
    };
    // The first request may be for a format nobody serves (a browser asks for
    // "text/plain;charset=utf-8", then UTF8_STRING): the text stays until the target's requests
    // have stopped, or the second one would get the restored clipboard.
    int requests = asked();
    auto quiet = std::chrono::milliseconds(0);
    for (auto waited = std::chrono::milliseconds(0); waited < DeliveryWaits::untilTaken;
         waited += DeliveryWaits::takenPoll) {
        if (requests > 0 && quiet >= DeliveryWaits::requestsQuiet) co_return Take::taken;
        if (!pasteboard.holdsWrittenText(selection, text)) {
            // Either the target took the selection over to paste from it itself, or the user
            // copied something else, which stays; then a target that has not asked yet never will.
            if (pasteboard.isOwnedByApplicationOf(selection, window)) co_return Take::takenOver;
            co_return requests > 0 ? Take::taken : Take::notTaken;
        }
        if (application && application->isTerminated()) co_return requests > 0 ? Take::taken : Take::notTaken;
        co_await m_roles.sleeper->sleep(DeliveryWaits::takenPoll);
        const int now = asked();
        quiet = now == requests ? quiet + DeliveryWaits::takenPoll : std::chrono::milliseconds(0);
        requests = now;
    }
    co_return requests > 0 ? Take::taken : Take::notTaken;
}

bool InsertionService::targetStillInFront(const FocusedTarget& target, quint32 activatedWindow) {
    const quint32 active = m_roles.workspace->activeWindow();
    // No active window is a window manager between two windows, not another one in front.
    if (!active || active == activatedWindow) return true;
    const auto front = m_roles.workspace->frontmostApplication();
    return front && target.application && front->processIdentifier() == target.application->processIdentifier();
}

bool InsertionService::showsADialog(quint32 window, const std::shared_ptr<RunningApplication>& application) {
    const quint32 active = m_roles.workspace->activeWindow();
    if (!application || !active || active == window) return false;
    const auto front = m_roles.workspace->frontmostApplication();
    return front && front->processIdentifier() == application->processIdentifier();
}

#include "InsertionService.moc"
