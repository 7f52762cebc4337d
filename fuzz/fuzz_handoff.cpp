// Arbitrary bytes as what another local process sends to the running instance, on either of
// its sockets, in pieces of any size: the sign-in hand-off (one callback line, at most 16 KiB)
// and the single-instance hand-off ("activate\n" and nothing else). The first byte chooses the
// piece size. Whatever comes, the instance waits for more only while no line is complete and
// the limit is not passed, answers one line with one of its three replies, passes on only the
// waited-for callback, and takes only the exact activation request.
#include "FuzzSupport.h"

#include "System/linux/CallbackHandoff.h"
#include "System/linux/CallbackListener.h"
#include "System/linux/InstanceHandoff.h"

#include <cstring>

using FuzzSupport::require;
using Outcome = CallbackListener::Reading::Outcome;

namespace {
const QString scheme = QStringLiteral("com.googleusercontent.apps.1234567890-abcdefghijklmnop");
const QString state = QStringLiteral("Ab3-x._~Zq9PLmN0rstuVWXyz12345-_");

CallbackListener& listener(bool waiting) {
    static CallbackListener* idle = new CallbackListener(FuzzSupport::scratch() + QStringLiteral("/runtime/idle"));
    static CallbackListener* busy = [] {
        auto* l = new CallbackListener(FuzzSupport::scratch() + QStringLiteral("/runtime/callback"));
        require(l->beginWait(scheme, state));
        return l;
    }();
    return waiting ? *busy : *idle;
}

void sendToListener(const QByteArray& stream, qsizetype piece, bool waiting) {
    QByteArray received;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        received += stream.mid(at, piece);
        const CallbackListener::Reading reading = listener(waiting).read(received);
        const bool overLimit = received.size() > CallbackListener::maxCallbackLength;
        if (reading.outcome == Outcome::incomplete) {
            require(!overLimit && !received.contains('\n'));
            continue;
        }
        if (reading.outcome == Outcome::tooLong) {
            require(overLimit);
            return; // the peer is dropped
        }
        require(!overLimit && received.contains('\n'));
        const QString line = QString::fromUtf8(received.left(received.indexOf('\n')));
        if (reading.callback) {
            require(waiting && *reading.callback == line && std::strcmp(reading.reply, CallbackHandoff::acceptedReply) == 0);
        } else {
            require(std::strcmp(reading.reply, waiting ? CallbackHandoff::refusedReply : CallbackHandoff::notWaitingReply) == 0);
        }
        return; // answered: the connection ends
    }
}

void sendToInstance(const QByteArray& stream, qsizetype piece) {
    QByteArray received;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        received += stream.mid(at, piece);
        const InstanceHandoff::Request request = InstanceHandoff::read(received);
        if (request == InstanceHandoff::Request::incomplete) {
            require(received.size() <= 9 && !received.endsWith('\n'));
            continue;
        }
        require((request == InstanceHandoff::Request::activation) == (received == "activate\n"));
        return;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const qsizetype piece = 1 + data[0] % 64 * (data[0] >= 128 ? 512 : 1);
    const QByteArray stream = FuzzSupport::bytes(data + 1, size - 1);
    sendToListener(stream, piece, true);
    sendToListener(stream, piece, false);
    sendToInstance(stream, piece);
    return 0;
}
