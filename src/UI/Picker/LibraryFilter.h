#pragma once

#include <QString>

// The library sidebar's choice: one category (by id), everything, prompts only or skills only.
class LibraryFilter {
public:
    enum class Kind { category, all, prompts, skills };

    static LibraryFilter category(QString id) { return LibraryFilter(Kind::category, std::move(id)); }
    static LibraryFilter all() { return LibraryFilter(Kind::all, {}); }
    static LibraryFilter prompts() { return LibraryFilter(Kind::prompts, {}); }
    static LibraryFilter skills() { return LibraryFilter(Kind::skills, {}); }

    LibraryFilter() = default; // all

    Kind kind() const { return m_kind; }
    // The category's id; empty for the other kinds.
    const QString& categoryID() const { return m_categoryID; }
    bool includesPrompts() const { return m_kind != Kind::skills; }
    bool includesSkills() const { return m_kind == Kind::all || m_kind == Kind::skills; }

    friend bool operator==(const LibraryFilter&, const LibraryFilter&) = default;

private:
    LibraryFilter(Kind kind, QString id) : m_kind(kind), m_categoryID(std::move(id)) {}

    Kind m_kind = Kind::all;
    QString m_categoryID;
};
