#pragma once

#include "Models/VariableToken.h"

#include <QStringList>
#include <QWidget>

class FlowLayout;

// The placeholders found in a prompt body as chips in the flow grid, rebuilt only when the names
// changed; chips beyond `limit` are not drawn.
class VariableChipGrid final : public QWidget {
    Q_OBJECT
public:
    VariableChipGrid(int chipPadX, int chipPadY, qsizetype limit, QWidget* parent = nullptr);

    // True when it shows at least one chip.
    bool show(const QList<VariableToken>& variables);
    const QStringList& names() const { return m_names; }

private:
    FlowLayout* m_layout = nullptr;
    int m_padX;
    int m_padY;
    qsizetype m_limit;
    QStringList m_names;
};
