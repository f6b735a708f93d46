#pragma once
// Verification of minisign signatures with libsodium: Ed25519 over the BLAKE2b-512 hash of the
// file (the prehashed form, "ED"), read from disk in pieces. The legacy form, which signs the whole
// file, is refused, as `minisign -V` refuses it when strict.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>
#include <optional>

#include "result.h"

namespace pendra::shell {

struct MinisignKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> publicKey{};
};

// The key of a public-key text ("untrusted comment: …" and the key line), given as Base64 of that
// text as the build settings hold it; none when it is not one.
std::optional<MinisignKey> readMinisignKey(const QByteArray& base64OfKeyText);

// Whether `signatureText` (the four lines of a ".minisig" file) is a good signature by `key` of the
// open file `package`, read from its start, its trusted comment included: the trusted comment (what
// the signer vouches for with the file), or why the signature is not good.
Result<QString> verifyMinisign(const MinisignKey& key, const QByteArray& signatureText, QFile& package);

}  // namespace pendra::shell
