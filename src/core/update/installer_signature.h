#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace savdix {

// Installers are signed with Ed25519: a detached signature of the whole file, published next to
// it. These read the key and the signature and check a downloaded file against them.

// The build's public key, written as 64 hex digits. Nothing for any other text: installing
// updates is then switched off.
std::optional<QByteArray> updatePublicKeyFromHex(const QString& hex);

// A signature file: the 64 signature bytes as they are, or as 128 hex digits (surrounding
// blanks and a final line break allowed). Nothing for anything else.
std::optional<QByteArray> readDetachedSignature(const QByteArray& content);

// True only when `signature` is a valid Ed25519 signature of the file's whole content under
// `publicKey`. Reads the whole file: run it off the UI thread.
bool verifyInstallerSignature(const QString& filePath, const QByteArray& signature,
                              const QByteArray& publicKey);

}  // namespace savdix
