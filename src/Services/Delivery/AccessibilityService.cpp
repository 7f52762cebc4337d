/*
 * Turns the element that holds the keyboard focus into a FocusedTarget, and later writes text into
 * that element. Both capture overloads end in makeFocusedTarget, which joins what the element
 * reports about itself with what the workspace knows about its process. The application fallback
 * skips the focus lookup and stands for the application as a whole. Insertion splices the text
 * into the element's current value and judges success by reading the field again; on false,
 * InsertionService goes on to a clipboard paste.
 */
#include "Services/Delivery/AccessibilityService.h"

#include <algorithm>
#include <limits>

AccessibilityService::AccessibilityService(std::shared_ptr<Accessibility> accessibility,
                                           std::shared_ptr<Workspace> workspace, std::shared_ptr<Clock> clock)
    : m_accessibility(std::move(accessibility)), m_workspace(std::move(workspace)), m_clock(std::move(clock)) {}

std::shared_ptr<FocusedTarget> AccessibilityService::captureFocusedTarget() {
    auto frontmost = m_workspace->frontmostApplication();
    auto element = m_accessibility->focusedElement();
    // No focus event seen yet (the application had focus before we started listening): look
    // inside the frontmost application.
    if (!element && frontmost) element = m_accessibility->focusedElement(frontmost->processIdentifier());
    if (!element) return nullptr;
    return makeFocusedTarget(std::move(element), std::move(frontmost));
}

std::shared_ptr<FocusedTarget>
AccessibilityService::captureFocusedTarget(const std::shared_ptr<RunningApplication>& application) {
    if (!application) return nullptr;
    auto element = m_accessibility->focusedElement(application->processIdentifier());
    if (!element) return nullptr;
    return makeFocusedTarget(std::move(element), application);
}

std::shared_ptr<FocusedTarget>
AccessibilityService::applicationFallbackTarget(const std::shared_ptr<RunningApplication>& application) {
    // The application must not be null here, unlike in the capture overload. The role set below is
    // what InsertionService later tests to look for a password field inside the activated
    // application.
    const qint32 pid = application->processIdentifier();
    return std::make_shared<FocusedTarget>(pid, application->bundleIdentifier(), application->localizedName(),
                                           application, m_accessibility->applicationElement(pid),
                                           QString::fromLatin1(applicationRole), std::nullopt, m_clock->now(),
                                           m_clock->monotonicNow(), windowFor(pid));
}

std::shared_ptr<FocusedTarget>
AccessibilityService::makeFocusedTarget(std::shared_ptr<AccessibleElement> element,
                                        std::shared_ptr<RunningApplication> fallbackApplication) {
    element->beginOperation();
    const std::optional<qint32> elementPid = element->processIdentifier();
    // The element's own process wins over the fallback's, since focus may lie in a process other
    // than the frontmost one. With neither known the pid is 0.
    const qint32 pid = elementPid ? *elementPid : (fallbackApplication ? fallbackApplication->processIdentifier() : 0);
    std::shared_ptr<RunningApplication> application = m_workspace->runningApplication(pid);
    if (!application) application = std::move(fallbackApplication);
    std::optional<QString> bundleID = application ? application->bundleIdentifier() : std::nullopt;
    std::optional<QString> name = application ? application->localizedName() : std::nullopt;
    std::optional<QString> role = element->role();
    std::optional<QString> subrole = element->subrole();
    return std::make_shared<FocusedTarget>(pid, std::move(bundleID), std::move(name), std::move(application),
                                           std::move(element), std::move(role), std::move(subrole), m_clock->now(),
                                           m_clock->monotonicNow(), windowFor(pid));
}

quint32 AccessibilityService::windowFor(qint32 pid) {
    // The window the user was in, when it belongs to the target; activation finds one otherwise.
    auto frontmost = m_workspace->frontmostApplication();
    if (frontmost && frontmost->processIdentifier() == pid) return m_workspace->activeWindow();
    return 0;
}

bool AccessibilityService::isSecureField(const FocusedTarget& target) {
    if (target.subrole == QLatin1String(secureTextFieldSubrole)) return true;
    // A missing role or subrole becomes an empty string, so a target that reports neither counts
    // as not secure. Lower-casing lets a name such as "SecureEntry" match too.
    const QString role = target.role.value_or(QString()).toLower();
    const QString subrole = target.subrole.value_or(QString()).toLower();
    return role.contains(QLatin1String("secure")) || subrole.contains(QLatin1String("secure"));
}

bool AccessibilityService::isValueSettable(const FocusedTarget& target) {
    return target.element && target.element->isValueSettable().value_or(false);
}

bool AccessibilityService::insertText(const QString& text, const FocusedTarget& target) {
    // The secure test comes first, so a password field's value is neither read nor written. The
    // settable test also proves that the element exists, which the dereference below relies on.
    if (isSecureField(target) || !isValueSettable(target)) return false;
    AccessibleElement& element = *target.element;
    const std::optional<QString> value = element.value();
    const std::optional<TextRange> selection = value ? element.selectedTextRange() : std::nullopt;
    // Without a readable value and selection there is no place to splice, so the text becomes the
    // whole value and must read back exactly.
    if (!value || !selection) return element.setValue(text) && element.value() == text;

    const qint64 n = value->size();
    // The reported selection may not fit the value, so both ends are clamped. With "hello" (n =
    // 5), location 3 and length 10 give start 3 and end 5, replacing "lo"; location 9 gives 5 and
    // 5, which appends.
    const qint64 start = std::clamp<qint64>(selection->location, 0, n);
    const qint64 end = start + std::clamp<qint64>(selection->length, 0, n - start);
    QString spliced = *value;
    spliced.replace(start, end - start, text);
    if (!element.setValue(spliced)) return false;
    // Some toolkits report success for a write the field never shows: believe only what reads back.
    const std::optional<QString> shown = element.value();
    // The comparison covers just the slice where the text should be, so a field that reformats its
    // other content still passes.
    if (!shown || QStringView(*shown).mid(start, text.size()) != text) {
        // A field that changed to something else gets its old text back, so the paste that
        // follows does not add to a half-written value.
        if (shown && *shown != *value) element.setValue(*value);
        return false;
    }
    // The caret goes right after the inserted text, counted from where it actually went in.
    const qint64 caret = start + text.size();
    // The text is already in place, so a caret that cannot be set does not change the result.
    if (caret <= std::numeric_limits<qint32>::max()) element.setSelectedTextRange({caret, 0});
    return true;
}
