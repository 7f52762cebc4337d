#pragma once

#include "UI/Common/Theme.h"

#include <QString>

// Whether the picker can insert now, and if not why: ready with the target application's name, or
// unavailable with a title, a detail, a symbol name and its tint.
class PickerTargetStatus {
public:
    static PickerTargetStatus ready(QString appName) {
        PickerTargetStatus s;
        s.m_ready = true;
        s.m_appName = std::move(appName);
        return s;
    }
    static PickerTargetStatus unavailable(QString title, QString detail, QString icon, Theme::Role tint) {
        PickerTargetStatus s;
        s.m_title = std::move(title);
        s.m_detail = std::move(detail);
        s.m_icon = std::move(icon);
        s.m_tint = tint;
        return s;
    }

    bool isReady() const { return m_ready; }
    // For ready only.
    const QString& appName() const { return m_appName; }

    // What the readiness row shows, for either case.
    QString title() const { return m_ready ? QStringLiteral("Ready to insert into ") + m_appName : m_title; }
    QString detail() const {
        return m_ready ? QStringLiteral("Kestavine will preserve your clipboard when paste fallback is needed.") : m_detail;
    }
    QString icon() const { return m_ready ? QStringLiteral("checkmark.circle.fill") : m_icon; }
    Theme::Role tint() const { return m_ready ? Theme::Role::green : m_tint; }

    friend bool operator==(const PickerTargetStatus&, const PickerTargetStatus&) = default;

private:
    PickerTargetStatus() = default;

    bool m_ready = false;
    QString m_appName;
    QString m_title;
    QString m_detail;
    QString m_icon;
    Theme::Role m_tint = Theme::Role::orange;
};
