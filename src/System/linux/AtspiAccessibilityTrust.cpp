#include "System/linux/AtspiAccessibilityTrust.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <optional>

namespace {
const QString kService = QStringLiteral("org.a11y.Bus");
const QString kPath = QStringLiteral("/org/a11y/bus");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kStatus = QStringLiteral("org.a11y.Status");
const QString kEnabled = QStringLiteral("IsEnabled");
// The flags are read on the main thread: a launcher that hangs must not freeze the panel.
constexpr int kCallTimeoutMs = 250;

std::optional<QVariant> firstReplyArgument(const QDBusMessage& call) {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().constFirst();
}
} // namespace

bool AtspiAccessibilityTrust::isProcessTrusted() {
    if (!QDBusConnection::sessionBus().isConnected()) return false;

    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Get"));
    get << kStatus << kEnabled;
    const auto enabled = firstReplyArgument(get);
    if (!enabled || !enabled->canConvert<QDBusVariant>()) return false;
    const QVariant value = enabled->value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<bool>() || !value.toBool()) return false;

    const auto address = firstReplyArgument(
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetAddress")));
    return address && address->metaType() == QMetaType::fromType<QString>() && !address->toString().isEmpty();
}

void AtspiAccessibilityTrust::requestTrust() {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage set = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    set << kStatus << kEnabled << QVariant::fromValue(QDBusVariant(true));
    // Not awaited: messages on one connection are handled in order, so the re-check that follows
    // sees the change once the launcher is up, and the follow-up re-checks catch a slow start.
    bus.send(set);
}
