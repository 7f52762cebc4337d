#pragma once

#include "Models/PromptCategory.h"

#include <QComboBox>
#include <QList>

#include <functional>
#include <utility>

// The pop-up that chooses a new prompt's category, drawn on an editor field (no box of its own):
// one entry per category of the library, in its order; a choice that is not in the list shows
// no entry as chosen. onChosen gets the id the user picked.
class CategoryPicker final : public QComboBox {
    Q_OBJECT
public:
    explicit CategoryPicker(QWidget* parent = nullptr);

    // Rebuilds the entries only when the categories' ids or names changed.
    void show(const QList<PromptCategory>& categories, const QString& chosenID);

    std::function<void(const QString& id)> onChosen;

private:
    QList<std::pair<QString, QString>> m_shown;
};
