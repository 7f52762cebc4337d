#pragma once

#include "System/AccessibleElement.h"

#include <QList>

#include <memory>
#include <optional>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiStateSet AtspiStateSet;

// An element of another application over AT-SPI. Positions are converted between the
// toolkit's unit and UTF-16 units, and text is read as the field holds it.
// The first call that times out abandons the element until the next operation.
class AtspiElement final : public AccessibleElement {
public:
    // Takes its own reference to `accessible`.
    explicit AtspiElement(AtspiAccessible* accessible);
    // The application-level element of a process: it answers "AXApplication" and is never
    // written, so making it and asking it cost no call.
    static std::shared_ptr<AtspiElement> application(qint32 processIdentifier);
    ~AtspiElement() override;
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    void beginOperation() override;
    std::optional<qint32> processIdentifier() override;
    std::optional<QString> role() override;
    std::optional<QString> subrole() override;
    std::optional<bool> isValueSettable() override;
    std::optional<QString> value() override;
    std::optional<TextRange> selectedTextRange() override;
    bool setValue(const QString& value) override;
    bool setSelectedTextRange(TextRange range) override;

    // Whether the element still has the keyboard focus.
    bool isFocused();
    bool isAbandoned() const { return m_abandoned; }

    // The field's text from the accessible text of a Gecko element, which holds a U+FEFF after
    // every character outside the BMP.
    static QString withoutGeckoPlaceholders(const QString& accessibleText);

private:
    // How a toolkit counts offsets: Qt in UTF-16 units; Gecko in UTF-16 units too (its text
    // holds a placeholder for each second unit); GTK and the rest in code points.
    enum class Toolkit { qt, gecko, other };
    Toolkit toolkit();
    AtspiElement() = default;
    bool usable();
    std::optional<QList<int>> states();
    bool countsUtf16();
    qint64 toUtf16(qint64 offset, const QString& text);
    qint64 fromUtf16(qint64 offset, const QString& text);

    AtspiAccessible* m_accessible = nullptr;
    std::optional<qint32> m_pid;
    bool m_pidRead = false;
    bool m_abandoned = false;
    std::optional<Toolkit> m_toolkit;
};
