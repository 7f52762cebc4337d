/*
 * Supplies the element that stands for a whole application: it reports its process id and the role
 * AXApplication, has no value or selection, and refuses writes.
 */
#include "support/FakeAccessibility.h"

namespace {
// An application's own element: no text, never settable.
class FakeApplicationElement final : public AccessibleElement {
public:
    explicit FakeApplicationElement(qint32 pid) : m_pid(pid) {}
    std::optional<qint32> processIdentifier() override { return m_pid; }
    std::optional<QString> role() override { return QStringLiteral("AXApplication"); }
    std::optional<QString> subrole() override { return std::nullopt; }
    std::optional<bool> isValueSettable() override { return false; }
    std::optional<QString> value() override { return std::nullopt; }
    std::optional<TextRange> selectedTextRange() override { return std::nullopt; }
    bool setValue(const QString&) override { return false; }
    bool setSelectedTextRange(TextRange) override { return false; }

private:
    qint32 m_pid;
};
} // namespace

// Makes a new element on each call, so two calls for one pid give distinct pointers; the counter
// shows how often one was requested.
std::shared_ptr<AccessibleElement> FakeAccessibility::applicationElement(qint32 pid) {
    ++applicationElementsMade;
    return std::make_shared<FakeApplicationElement>(pid);
}
