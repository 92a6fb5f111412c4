#pragma once

#include <QString>

// Passwords kept in tables (the e-mail accounts' and the backup host's) are
// stored encrypted: AES-256-GCM under a random key of the user, kept in the
// desktop's secret store when one answers, else in an owner-only key file in
// the user's configuration folder. The stored form is "ENC1:" followed by the
// base64 of nonce, ciphertext and tag. A value not in that form is a password
// stored in clear by an older version and is used as it stands.
//
// Setting `Senhas/Cofre` = `arquivo` (or the environment variable
// RAVELO_COFRE_SENHAS=arquivo) skips the secret store and uses the key file.
namespace senhaprotegida {

// The stored form of a password; an empty password stays empty.
QString protege(const QString& clara);
// The password in clear. Raises Erro when a protected value cannot be
// decrypted with this user's key (another user's key, or a damaged value).
QString revela(const QString& armazenada);
// True when the value is in the protected form.
bool protegida(const QString& armazenada);

// The longest password (in characters, any of them) whose stored form fits a
// field of `tamanhoCampo` characters; 0 for an unbounded field.
int tamanhoMaximoClara(int tamanhoCampo);

// The key file used when no secret store answers.
QString arquivoChave();

} // namespace senhaprotegida
