#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// A destination for SQLite's online backup that keeps no file: a SQLite VFS
// of its own whose database file hands the pages written to it, in page
// order, to a receiver (a compressor), so a snapshot is never written out
// whole and read back. Page 1 is kept aside: the backup rewrites it when it
// commits, so it is only final once the copy is done.
namespace backupravelo {

class DestinoEmFluxo {
public:
    // Receives the bytes that follow page 1, in order; may throw, which fails
    // the backup's write (see relancaFalha).
    using Receptor = std::function<void(const char* dados, size_t n)>;

    // `tamanhoPagina` is the source's page size (so the destination's too).
    DestinoEmFluxo(int tamanhoPagina, Receptor receptor);
    ~DestinoEmFluxo();
    DestinoEmFluxo(const DestinoEmFluxo&) = delete;
    DestinoEmFluxo& operator=(const DestinoEmFluxo&) = delete;

    // The VFS name to open the destination connection with (any file name).
    const char* vfs() const;

    // Page 1 as last written (empty until it is).
    QByteArray primeiraPagina() const;
    // Bytes handed on after page 1.
    qint64 bytesEntregues() const;

    // Throws what made a write fail (the receiver's Erro, or pages out of
    // order); nothing when every write went through.
    void relancaFalha() const;

    struct Estado;

private:
    std::unique_ptr<Estado> m_estado;
};

} // namespace backupravelo
