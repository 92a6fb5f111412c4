#pragma once

#include <QByteArray>
#include <QString>

// Whole files written through a temporary file in the same folder that takes
// the target's name only once every byte is known to be on the disk: each
// write's result, fsync and the size of the temporary file are checked, so a
// full disk or a failing device leaves the old file as it was (Qt's own
// QSaveFile::commit() reports success on a full disk and puts an empty file
// in place). A symbolic link at the target is refused, never written through.

// The permissions of the new file: an existing target keeps its own, a new one
// gets the usual ones (umask applied); `SoDono` makes it owner-only from the
// first byte in both cases.
enum class PermissoesArquivo { Usuais, SoDono };

// Throws Erro naming the file, with the reason in plain words first.
void gravaArquivoAtomico(const QString& caminho, const QByteArray& dados,
                         PermissoesArquivo permissoes = PermissoesArquivo::Usuais);

// The same for a file that arrives piece by piece (a download). Nothing of the
// target changes until `confirma()`; an object destroyed unconfirmed removes
// its temporary file.
class ArquivoAtomico {
public:
    explicit ArquivoAtomico(QString caminho,
                            PermissoesArquivo permissoes = PermissoesArquivo::Usuais);
    ~ArquivoAtomico();
    ArquivoAtomico(const ArquivoAtomico&) = delete;
    ArquivoAtomico& operator=(const ArquivoAtomico&) = delete;

    // Creates the temporary file. Throws Erro.
    void abre();
    // Appends bytes; false on failure, with the reason in `erro()`. Safe to
    // call from a worker thread (the object belongs to one thread at a time).
    bool escreve(const char* dados, qint64 tamanho);
    // Checks that everything reached the disk and puts the file in place.
    // Throws Erro; the temporary file is gone either way.
    void confirma();
    // Drops the temporary file; the target stays as it was.
    void descarta();

    // The full message of the last failure (names the file).
    QString erro() const { return m_erro; }
    QString caminho() const { return m_caminho; }

private:
    void falha(int codigo, const QString& oque);

    QString m_caminho;
    PermissoesArquivo m_permissoes;
    QString m_temporario;
    int m_fd = -1;
    qint64 m_escritos = 0;
    bool m_existia = false;
    QString m_erro;
};

// The reason of a failed file operation in plain Portuguese, the system's own
// text after it ("o disco está cheio (No space left on device)").
QString motivoFalhaArquivo(int codigoErrno);
