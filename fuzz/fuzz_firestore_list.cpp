// Arbitrary bytes as one page of a Firestore list answer, read as the library's refresh reads
// its three answers (here the same page as categories, prompts and skills): decoding throws the
// library's errors or gives documents, every document maps to a record with an id, the lists
// come out in library order, and the next refresh of the very same answer keeps every record
// (and every list) it made, as the store relies on. The same body is also read as an error
// answer.
#include "FuzzSupport.h"

#include "Services/Library/FirestoreDocument.h"
#include "Services/Library/FirestoreRESTClient.h"
#include "Services/Library/FirestoreRESTError.h"
#include "Services/Library/LibraryStore.h"
#include "Utilities/MessageError.h"

using FuzzSupport::require;

namespace {
template <typename T>
void requireLibraryOrder(const QList<T>& items) {
    for (qsizetype i = 1; i < items.size(); ++i) require(items[i - 1].order <= items[i].order);
    for (const T& item : items) require(!item.id.isEmpty());
}

// A record of a document without a name gets a fresh id every time; the rest must be the same.
template <typename T>
void requireKept(const QList<T>& first, const QList<T>& second, bool allNamed) {
    require(first.size() == second.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        T again = second[i];
        if (!allNamed && again.id != first[i].id) again.id = first[i].id;
        require(again == first[i]);
    }
    if (allNamed && !first.isEmpty()) require(second.isSharedWith(first));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = FuzzSupport::bytes(data, size);
    (void)FirestoreRESTClient::decodeFirestoreError(body, 500).errorDescription();

    FirestoreDocumentPage page;
    try {
        page = FirestoreDocumentDecoder::decodePage(body);
    } catch (const MessageError&) {
        return 0;
    } catch (const FirestoreRESTError& error) {
        require(error.kind() == FirestoreRESTError::Kind::invalidPayload);
        return 0;
    }
    bool allNamed = true;
    for (const FirestoreDocument& document : page.documents) allNamed = allNamed && document.id.has_value();

    static const LibraryOrdering ordering;
    const QList<FirestoreDocument>& documents = page.documents;
    const LibraryStore::Lists first = LibraryStore::mapLoaded(ordering, {}, documents, documents, documents);
    require(first.categories.size() == documents.size() && first.prompts.size() == documents.size() &&
            first.skills.size() == documents.size());
    requireLibraryOrder(first.categories);
    requireLibraryOrder(first.prompts);
    requireLibraryOrder(first.skills);

    const LibraryStore::Lists second = LibraryStore::mapLoaded(ordering, first, documents, documents, documents);
    requireKept(first.categories, second.categories, allNamed);
    requireKept(first.prompts, second.prompts, allNamed);
    requireKept(first.skills, second.skills, allNamed);
    return 0;
}
