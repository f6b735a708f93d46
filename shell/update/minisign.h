#pragma once
// Verification of minisign signatures (Ed25519; the prehashed form signs the BLAKE2b-512 hash of
// the file, the legacy form the file itself), with libsodium.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace pendra::shell {

struct MinisignKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> publicKey{};
};

// The key of a public-key text ("untrusted comment: …" and the key line), given as Base64 of that
// text as the build settings hold it; none when it is not one.
std::optional<MinisignKey> readMinisignKey(const QByteArray& base64OfKeyText);

// Empty when `signatureText` (the four lines of a ".minisig" file) is a good signature of `data`
// by `key`, its trusted comment included; otherwise why not.
QString verifyMinisign(const MinisignKey& key, const QByteArray& signatureText, const QByteArray& data);

}  // namespace pendra::shell
