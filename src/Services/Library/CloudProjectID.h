#pragma once

#include <QString>

// A cloud project id goes into host names and paths: only lower-case letters, digits and
// hyphens are let through.
namespace CloudProjectID {
bool isValid(const QString& projectID);
}
