#pragma once

#include <QCoroTask>
#include <QString>

// What the editors need of the optimization client: the prompt rewritten (trimmed, never empty),
// or a thrown error whose description is shown.
class PromptOptimizing {
public:
    virtual ~PromptOptimizing() = default;
    virtual QCoro::Task<QString> optimize(QString prompt) = 0;
};
