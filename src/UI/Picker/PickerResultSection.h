#pragma once

#include "UI/Picker/PickerResult.h"

#include <QList>
#include <QString>

// One titled group of the picker's results ("recent", "prompts" or "skills").
struct PickerResultSection {
    QString id;
    QString title;
    QString subtitle;
    QList<PickerResult> results;

    friend bool operator==(const PickerResultSection&, const PickerResultSection&) = default;
};
