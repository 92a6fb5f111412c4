#pragma once

#include <QString>

// Backup copies are stored compressed with Zstandard (".zst").
namespace backupravelo {

struct Compressao {
    qint64 bytesOriginal = 0;
    qint64 bytesComprimido = 0;
};

// Compresses `origem` into `destino` (owner-only), then reads `destino` back
// and checks that it expands to exactly what was compressed (same SHA-256),
// so a copy that cannot be restored is never kept. `inicio` is written first
// as it is (a skippable frame the decoder passes over). Throws Erro (a Falha
// for a full disk) and leaves no `destino`.
Compressao comprime(const QString& origem, const QString& destino, const QByteArray& inicio = {});

// Expands a ".zst" file into `destino` (owner-only). Throws Erro (damaged or
// truncated input, full disk) and leaves no `destino`.
void descomprime(const QString& origem, const QString& destino);

} // namespace backupravelo
