#pragma once

#include <QString>

// The data root and the database hold the firm's clients: what the
// application creates there is readable by its own user only.

// Creates `pasta` and any missing parent; each folder this call creates is
// owner-only (0700). Folders that already exist keep their permissions.
bool criaPastaPrivada(const QString& pasta);

// Creates an empty owner-only (0600) file at `caminho`, failing if anything
// is there already. Returns an empty text or why it failed.
QString criaArquivoPrivado(const QString& caminho);
