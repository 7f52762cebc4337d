// Arbitrary bytes as the answer of the prompt-optimization function: a success answer gives
// the rewritten text, trimmed and never empty, or one of the optimizer's errors with a message;
// the same body is also read as an error answer.
#include "FuzzSupport.h"

#include "Services/Library/PromptOptimizationError.h"
#include "Services/Library/PromptOptimizationService.h"
#include "Utilities/MessageError.h"

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = FuzzSupport::bytes(data, size);
    // An error answer's own message is shown as it is, even an empty one.
    for (const int status : {400, 500}) (void)PromptOptimizationService::decodeCallableError(body, status).errorDescription();
    try {
        const QString text = PromptOptimizationService::optimizedText(body);
        require(!text.isEmpty() && text == text.trimmed());
    } catch (const PromptOptimizationError& error) {
        require(!error.errorDescription().isEmpty());
    } catch (const MessageError& error) {
        require(!error.errorDescription().isEmpty());
    }
    return 0;
}
