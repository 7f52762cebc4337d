#pragma once

#include <QString>
#include <QStringList>

// What the cloud library can store of a text. A lone UTF-16 surrogate (pasted from a broken
// source) has no UTF-8 form: the server would keep a "?" in its place, so such a text is refused
// before it is sent and the draft keeps it.
namespace StorableText {

inline const QString unstorableMessage =
    QStringLiteral("This text holds a broken character (a lone surrogate) that can't be saved. Remove it and try again.");

// True when every text can be stored as it stands.
bool isStorable(const QStringList& texts);

} // namespace StorableText
