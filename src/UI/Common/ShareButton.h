#pragma once

#include "UI/Common/ViewObserver.h"

#include "UI/Common/SmallButton.h"

#include <QTimer>

#include <functional>

class ShareGate;

// The share control of a row or header: "Share" with its symbol, or a small spinner and
// "Sharing" while the application's share in progress is this control's key; disabled while any
// share runs; kept at its ideal size. Its action (the matching share operation) is the caller's.
class ShareButton final : public SmallButton {
    Q_OBJECT
public:
    ShareButton(ShareGate& gate, QString targetID, const QString& help, std::function<void()> action,
                QWidget* parent = nullptr);

    const QString& targetID() const { return m_targetID; }
    // Points a reused control at another item.
    void setTarget(QString targetID, const QString& help, std::function<void()> action);
    bool showsProgress() const { return m_spinner.isActive(); }

private:
    void render();
    void advanceSpinner();

    ShareGate& m_gate;
    QString m_targetID;
    std::function<void()> m_action;
    QTimer m_spinner;
    int m_spinnerStep = 0;
    ViewObserver m_observer;
};

// `shareButton(targetID:help:action:)`: the control for one item's share.
ShareButton* shareButton(ShareGate& gate, const QString& targetID, const QString& help, std::function<void()> action,
                         QWidget* parent = nullptr);
