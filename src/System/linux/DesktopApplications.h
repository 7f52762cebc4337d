#pragma once

#include "System/Workspace.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The applications' desktop entries ($XDG_DATA_HOME/applications, then each of
// $XDG_DATA_DIRS/applications), read once and again when one of those folders changed. They
// give a window's application its name: a window title names a document or a page, not the
// application.
class DesktopApplications {
public:
    // The standard folders.
    DesktopApplications();
    // These folders, in order of precedence, and this locale for the localised names.
    DesktopApplications(QStringList applicationFolders, QString localeName);

    // The `Name` of the entry for windows of this class: the entry whose StartupWMClass is the
    // class (or instance) name, else the one whose file name or program is; else the class name.
    // Absent when the window has no class.
    std::optional<QString> applicationName(const WindowClass& windowClass);

    static QStringList standardFolders();

private:
    struct Entry {
        QString id;
        QString name;
        QString startupWMClass;
        QString program;
        bool shown = true;
    };
    void refreshIfChanged();
    std::optional<Entry> read(const QString& path, const QString& id) const;

    QStringList m_folders;
    QStringList m_nameKeys;
    QList<QDateTime> m_stamps;
    QList<Entry> m_entries;
    bool m_loaded = false;
};
