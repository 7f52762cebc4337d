/*
 * Finds a display name for a window's class by matching it against the installed desktop entries.
 * applicationName() first calls refreshIfChanged(), which compares folder times and rebuilds
 * m_entries through read() when they differ. It then tries three rules from the most explicit to
 * the loosest and falls back to the class itself. The order of m_folders and of m_nameKeys decides
 * which file and which translation win.
 */
#include "System/linux/DesktopApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

namespace {
// Resolves the escapes of a desktop entry value: "a\sb" becomes "a b". A backslash before another
// character is dropped and that character kept, so a doubled one becomes single; a backslash at
// the very end stays.
QString unescape(const QString& value) {
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch != QLatin1Char('\\') || i + 1 == value.size()) {
            result += ch;
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's': result += QLatin1Char(' '); break;
        case 'n': result += QLatin1Char('\n'); break;
        case 't': result += QLatin1Char('\t'); break;
        case 'r': result += QLatin1Char('\r'); break;
        default: result += value.at(i);
        }
    }
    return result;
}

// The program of an Exec value: its first word, unquoted, without its folder.
QString programOf(const QString& exec) {
    // For the value "/opt/My App/run" %u, with its quotes, the space inside them stays in the word
    // and the one after them ends it, which leaves "run". An empty Exec gives an empty program,
    // which matches no window.
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar ch = exec.at(i);
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (ch == QLatin1Char('\\') && quoted && i + 1 < exec.size()) {
            word += exec.at(++i);
        } else if (ch.isSpace() && !quoted) {
            if (!word.isEmpty()) break;
        } else {
            word += ch;
        }
    }
    return QFileInfo(word).fileName();
}

// Name[lang_COUNTRY@MODIFIER], Name[lang_COUNTRY], Name[lang@MODIFIER], Name[lang], Name.
QStringList nameKeys(const QString& localeName) {
    // "de_AT.UTF-8@euro" splits into "de_AT", "de" and "@euro", the encoding being dropped.
    // "de_DE.UTF-8" has no modifier, so its four candidates fall in pairs and leave Name[de_DE],
    // Name[de] and Name.
    QString locale = localeName.section(QLatin1Char('.'), 0, 0);
    QString modifier;
    if (const qsizetype at = localeName.indexOf(QLatin1Char('@')); at >= 0) {
        modifier = localeName.mid(at);
        locale = localeName.left(at).section(QLatin1Char('.'), 0, 0);
    }
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    QStringList keys;
    for (const QString& candidate : {locale + modifier, locale, language + modifier, language}) {
        const QString key = QStringLiteral("Name[%1]").arg(candidate);
        if (!candidate.isEmpty() && candidate != QLatin1String("C") && !keys.contains(key)) keys.append(key);
    }
    keys.append(QStringLiteral("Name"));
    return keys;
}

// The first variable that is set and not empty wins. With none, only the plain Name key is used.
QString localeFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) return value;
    }
    return QString();
}
} // namespace

QStringList DesktopApplications::standardFolders() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or relative value falls back to the folder under the home directory.
    if (!QDir::isAbsolutePath(dataHome)) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // The user's folder comes first, so an entry there takes precedence over one with the same id
    // in the system folders.
    QStringList folders{dataHome + QStringLiteral("/applications")};
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir)) folders.append(dir + QStringLiteral("/applications"));
    }
    return folders;
}

DesktopApplications::DesktopApplications() : DesktopApplications(standardFolders(), localeFromEnvironment()) {}

DesktopApplications::DesktopApplications(QStringList applicationFolders, QString localeName)
    : m_folders(std::move(applicationFolders)), m_nameKeys(nameKeys(localeName)) {}

std::optional<DesktopApplications::Entry> DesktopApplications::read(const QString& path, const QString& id) const {
    QFile file(path);
    // An entry is a few hundred bytes; a huge file is no entry.
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    QHash<QString, QString> values;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as those for extra actions, have a Name and an Exec of their own
            // that must not be taken for the application's.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        // The first of duplicate keys counts. Splitting at the first '=' keeps later ones in the
        // value, as in "Exec=app --x=1".
        if (!values.contains(key)) values.insert(key, unescape(line.mid(equals + 1).trimmed()));
    }
    if (values.value(QStringLiteral("Type")) != QLatin1String("Application") ||
        values.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    Entry entry;
    entry.id = id;
    // The keys run from the most specific to plain Name, and an empty translation falls through to
    // the next. An entry left without a name is no use here and is dropped.
    for (const QString& key : m_nameKeys) {
        entry.name = values.value(key);
        if (!entry.name.isEmpty()) break;
    }
    if (entry.name.isEmpty()) return std::nullopt;
    entry.startupWMClass = values.value(QStringLiteral("StartupWMClass"));
    entry.program = programOf(values.value(QStringLiteral("Exec")));
    // An entry with NoDisplay is kept, because its window class or id can still identify a window;
    // only the match by program leaves it out.
    entry.shown = values.value(QStringLiteral("NoDisplay")) != QLatin1String("true");
    return entry;
}

void DesktopApplications::refreshIfChanged() {
    // The times are taken before the scan, so a folder changed during it differs at the next call
    // and is read again. A missing folder gives an invalid time, which equals itself and forces no
    // reload.
    QList<QDateTime> stamps;
    for (const QString& folder : std::as_const(m_folders)) stamps.append(QFileInfo(folder).lastModified());
    if (m_loaded && stamps == m_stamps) return;
    m_loaded = true;
    m_stamps = stamps;
    m_entries.clear();
    QSet<QString> seen;
    for (const QString& folder : std::as_const(m_folders)) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext()) paths.append(it.next());
        // The iterator promises no order, and "a-b.desktop" and "a/b.desktop" share the id "a-b";
        // sorting settles that the first of them wins.
        paths.sort();
        for (const QString& path : std::as_const(paths)) {
            // The desktop file id: the path below the folder, "/" made "-"; a folder earlier in
            // the list hides the same id further down.
            QString id = root.relativeFilePath(path);
            // "kde/foo.desktop" loses its last 8 characters and becomes "kde-foo".
            id.chop(int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id)) continue;
            // Marked before reading, so an entry that read() rejects, for instance one with
            // Hidden=true in the user's folder, still hides the same id in later folders.
            seen.insert(id);
            if (auto entry = read(path, id)) m_entries.append(std::move(*entry));
        }
    }
}

std::optional<QString> DesktopApplications::applicationName(const WindowClass& windowClass) {
    const QStringList names = {windowClass.className, windowClass.instanceName};
    if (names[0].isEmpty() && names[1].isEmpty()) return std::nullopt;
    refreshIfChanged();
    // Tries the class name on all entries before the instance name. The pointer leads into
    // m_entries and holds only until the next refresh.
    auto find = [&](auto&& matches) -> const Entry* {
        for (const QString& name : names) {
            if (name.isEmpty()) continue;
            for (const Entry& entry : std::as_const(m_entries)) {
                if (matches(entry, name)) return &entry;
            }
        }
        return nullptr;
    };
    // Each rule runs over both names before the next begins, so an instance name equal to a
    // StartupWMClass beats a class name that only equals an id. This rule is case-sensitive, the
    // other two are not.
    const Entry* entry = find([](const Entry& e, const QString& n) { return e.startupWMClass == n; });
    if (!entry) entry = find([](const Entry& e, const QString& n) { return e.id.compare(n, Qt::CaseInsensitive) == 0; });
    if (!entry)
        entry = find([](const Entry& e, const QString& n) {
            // An entry that declares a StartupWMClass has already had its chance above. Matching
            // it by program too would let an entry that starts a shared program, such as a
            // browser, give its name to that program's other windows.
            return e.shown && e.startupWMClass.isEmpty() && e.program.compare(n, Qt::CaseInsensitive) == 0;
        });
    if (entry) return entry->name;
    return names[0].isEmpty() ? names[1] : names[0];
}
