#pragma once

#include <QString>

// Random text for values nobody may guess or repeat: sign-in states, PKCE verifiers, document
// ids. Each character is drawn uniformly and independently from `alphabet` (at most 256
// characters) with the system's cryptographically secure generator; no modulo bias.
namespace RandomText {
QString make(QLatin1StringView alphabet, int length);
} // namespace RandomText
