/*
 * Turns a token list into a row of name chips, keeping the last names drawn to tell whether the
 * widgets must be replaced.
 */
#include "UI/Editors/VariableChipGrid.h"

#include "UI/Editors/FlowLayout.h"
#include "UI/Editors/VariableChip.h"

VariableChipGrid::VariableChipGrid(int chipPadX, int chipPadY, qsizetype limit, QWidget* parent)
    : QWidget(parent), m_layout(new FlowLayout(this)), m_padX(chipPadX), m_padY(chipPadY), m_limit(limit) {}

bool VariableChipGrid::show(const QList<VariableToken>& variables) {
    QStringList names;
    for (const VariableToken& token : variables) {
        if (names.size() == m_limit) break;
        names.append(token.name);
    }
    // Compared after the cut: with a limit of 3, a change of the fourth name rebuilds nothing. A
    // limit of 0 shows none.
    if (names == m_names) return !names.isEmpty();
    m_names = names;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        // takeAt hands the item over, and deleting a layout item does not delete its widget.
        delete item->widget();
        delete item;
    }
    for (const QString& name : std::as_const(m_names)) m_layout->addWidget(new VariableChip(name, m_padX, m_padY));
    return !m_names.isEmpty();
}
