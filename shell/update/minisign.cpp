/*
 * Reads minisign public keys and checks package signatures against them with libsodium. Key and
 * signature texts go through the same two steps: they are split into lines, then the Base64 lines
 * are decoded strictly, and a line that fails to decode becomes an empty array that the size
 * checks refuse. Verification makes two Ed25519 checks with one key: the first covers the BLAKE2b
 * hash of the package, the second covers the first signature together with the trusted comment.
 * The comment is returned only when both hold.
 */
#include "minisign.h"

#include <QFile>
#include <QList>
#include <cstring>

#include <sodium.h>

namespace pendra::shell {

namespace {

// The text's lines without their line ends, empty lines skipped.
QList<QByteArray> lines(const QByteArray& text)
{
    QList<QByteArray> result;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            result << line;
    }
    return result;
}

QByteArray strictBase64(const QByteArray& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

bool sodiumReady()
{
    // sodium_init gives 0 the first time, 1 when the library is already initialised and -1 on
    // failure, so both non-negative results count. The static makes the call happen once.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool ed25519Valid(const unsigned char* signature, const QByteArray& message, const MinisignKey& key)
{
    return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.constData()),
                                       quint64(message.size()), key.publicKey.data()) == 0;
}

}  // namespace

std::optional<MinisignKey> readMinisignKey(const QByteArray& base64OfKeyText)
{
    const QList<QByteArray> keyLines = lines(strictBase64(base64OfKeyText));
    if (keyLines.size() != 2 || !keyLines[0].startsWith("untrusted comment:"))
        return std::nullopt;
    const QByteArray key = strictBase64(keyLines[1]);
    // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the public key, hence the
    // offsets 2 and 10 below.
    if (key.size() != 42 || !key.startsWith("Ed"))
        return std::nullopt;
    MinisignKey result;
    std::memcpy(result.keyId.data(), key.constData() + 2, 8);
    std::memcpy(result.publicKey.data(), key.constData() + 10, 32);
    return result;
}

Result<QString> verifyMinisign(const MinisignKey& key, const QByteArray& signatureText, QFile& file)
{
    if (!sodiumReady())
        return Failure{QStringLiteral("the signature cannot be checked: libsodium did not start")};
    const QList<QByteArray> sigLines = lines(signatureText);
    static const QByteArray trustedPrefix = "trusted comment: ";
    if (sigLines.size() != 4 || !sigLines[0].startsWith("untrusted comment:") || !sigLines[2].startsWith(trustedPrefix))
        return Failure{QStringLiteral("the signature is not a minisign signature")};
    const QByteArray signature = strictBase64(sigLines[1]);
    const QByteArray globalSignature = strictBase64(sigLines[3]);
    // The 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature itself. The
    // size must be settled here, because the reads at offsets 2 and 10 below rely on it.
    if (signature.size() != 74 || globalSignature.size() != crypto_sign_BYTES)
        return Failure{QStringLiteral("the signature is not a minisign signature")};
    const QByteArray algorithm = signature.left(2);
    if (algorithm == "Ed")
        return Failure{QStringLiteral("the signature is of the legacy kind, which is not accepted")};
    if (algorithm != "ED")
        return Failure{QStringLiteral("the signature's algorithm is not known")};
    if (std::memcmp(signature.constData() + 2, key.keyId.data(), 8) != 0)
        return Failure{QStringLiteral("the package was signed with another key")};
    const auto* ed25519 = reinterpret_cast<const unsigned char*>(signature.constData() + 10);

    if (!file.seek(0))
        return Failure{QStringLiteral("the package cannot be read: ") + file.errorString()};
    crypto_generichash_state hashing;
    crypto_generichash_init(&hashing, nullptr, 0, crypto_generichash_BYTES_MAX);  // BLAKE2b-512
    QByteArray piece(1 << 16, Qt::Uninitialized);
    for (qint64 read; (read = file.read(piece.data(), piece.size())) > 0;)
        crypto_generichash_update(&hashing, reinterpret_cast<const unsigned char*>(piece.constData()), quint64(read));
    // The loop ends on 0 at the end of the file and on -1 at an error alike; only this check keeps
    // a half-read package from being hashed as if it were whole.
    if (file.error() != QFileDevice::NoError)
        return Failure{QStringLiteral("the package cannot be read: ") + file.errorString()};
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash_final(&hashing, reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()));
    if (!ed25519Valid(ed25519, hash, key))
        return Failure{QStringLiteral("the package's signature does not match")};
    // The trusted comment is signed together with the signature, so it cannot be swapped.
    const QByteArray comment = sigLines[2].mid(trustedPrefix.size());
    // The signed message is the 64 signature bytes after the first 10, followed by the comment
    // without its prefix.
    if (!ed25519Valid(reinterpret_cast<const unsigned char*>(globalSignature.constData()), signature.mid(10) + comment,
                      key))
        return Failure{QStringLiteral("the signature's trusted comment does not match")};
    return QString::fromUtf8(comment);
}

}  // namespace pendra::shell
