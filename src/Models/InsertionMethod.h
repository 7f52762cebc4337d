#pragma once

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// How text is delivered. Stored by its raw value.
enum class InsertionMethod { hybrid, accessibility, clipboardPaste, copiedOnly };
inline size_t qHash(InsertionMethod method, size_t seed = 0) { return qHash(static_cast<int>(method), seed); }

QString rawValue(InsertionMethod method);
std::optional<InsertionMethod> insertionMethodFromRawValue(const QString& raw);
QList<InsertionMethod> allInsertionMethods();

// Stored form: the raw value as a JSON string; anything else does not read.
QJsonValue toJson(InsertionMethod method);
std::optional<InsertionMethod> insertionMethodFromJson(const QJsonValue& json);
