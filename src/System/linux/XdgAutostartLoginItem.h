#pragma once

#include "System/LoginItem.h"

#include <QString>

// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/com.kestavine.Kestavine.desktop,
// written atomically. An entry that exists counts as registered unless it is switched off the
// way desktops do it (Hidden=true, or X-GNOME-Autostart-enabled=false).
class XdgAutostartLoginItem final : public LoginItem {
public:
    // `executable` empty: the running executable.
    explicit XdgAutostartLoginItem(QString entryPath = defaultEntryPath(), QString executable = {});

    static QString defaultEntryPath();
    QString entryPath() const { return m_entryPath; }

    bool isRegistered() const override;
    void registerItem() override;
    void unregisterItem() override;

    // The entry's text for an executable path (quoted for the Exec key whatever it holds).
    static QByteArray entryText(const QString& executable);
    // The Exec value that starts `program` with no arguments.
    static QString execValue(const QString& program);

private:
    QString m_entryPath;
    QString m_executable;
};
