#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Backup copies are stored compressed with Zstandard (".zst").
namespace backupravelo {

struct Compressao {
    qint64 bytesOriginal = 0;
    qint64 bytesComprimido = 0;
};

// Writes a compressed file as its content arrives: `inicio` first as it is
// (a skippable frame the decoder passes over), then room for the content's
// first `cabeca` bytes, which may be known only at the end (a database's
// page 1 is), then the rest. Each part is a Zstandard frame with a content
// checksum, so any decoder expands the file into the whole content in order.
// The file is owner-only from the start. Throws Erro (a Falha for a full disk);
// the caller removes the file when a step fails.
class SaidaComprimida {
public:
    // `resto`: bytes that will follow the first `cabeca` ones (checked at the
    // end); kRestoDesconhecido for a stream whose length is only known once
    // it ends (a program's output).
    static constexpr qint64 kRestoDesconhecido = -1;
    SaidaComprimida(const QString& destino, const QByteArray& inicio, int cabeca, qint64 resto);
    ~SaidaComprimida();
    SaidaComprimida(const SaidaComprimida&) = delete;
    SaidaComprimida& operator=(const SaidaComprimida&) = delete;

    // The content after its first `cabeca` bytes, in order.
    void acrescenta(const char* dados, size_t n);
    // Puts `cabeca` in its room, ends the stream and makes the file reach the
    // disk. Returns the file's size.
    qint64 conclui(const QByteArray& cabeca);

    struct Estado;

private:
    std::unique_ptr<Estado> m_estado;
};

// Expands `arquivo` as it is on disk, each frame checked against its content
// checksum, and throws Erro unless that gives exactly `bytes` bytes.
void confereComprimido(const QString& arquivo, qint64 bytes);

// Expands `arquivo`, handing the content to `bloco` piece by piece, in order;
// returns its length. Throws Erro (damaged or truncated input) once the
// fault is met, so pieces before it may already have been handed on.
qint64 expandeEm(const QString& arquivo, const std::function<void(const char*, size_t)>& bloco);

// Compresses `origem` into `destino` (owner-only), `inicio` first, then
// reads `destino` back with confereComprimido, so a copy that cannot be
// restored is never kept. Throws Erro (a Falha for a full disk) and leaves
// no `destino`.
Compressao comprime(const QString& origem, const QString& destino, const QByteArray& inicio = {});

// Expands a ".zst" file into `destino` (owner-only). Throws Erro (damaged or
// truncated input, full disk) and leaves no `destino`.
void descomprime(const QString& origem, const QString& destino);

} // namespace backupravelo
