#pragma once

#include "Models/KestavineUserSession.h"
#include "Services/Library/LibraryStore.h"

#include <QString>

#include <optional>

// The library of localcloud's seed as the app shows it to the seed's first account: each of that
// user's collections made into a Firestore list answer and read by the store's own decoding and
// order, so the pictures hold what a demo user's panel lists.
struct DemoLibrary {
    KestavineUserSession user;
    LibraryStore::Lists lists;

    // None (and why in `error`) when the file cannot be read, names no account or holds no
    // prompt of that account.
    static std::optional<DemoLibrary> read(const QString& seedPath, QString* error);
};
