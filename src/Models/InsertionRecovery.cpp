/*
 * Words the copy action offered, depending on whether a skill is set.
 */
#include "Models/InsertionRecovery.h"

QString InsertionRecovery::actionTitle() const {
    return skill ? QStringLiteral("Copy Skill Instead") : QStringLiteral("Copy Prompt Instead");
}
