#pragma once

#include <QByteArray>
#include <QString>

// Upload of a copy to the firm's host.
namespace backupravelo {

struct DestinoHost {
    QString usuario;
    QString senha;
    QString host;      // "servidor[:porta]", or with a scheme: ftp://, ftps://, sftp://
    QString diretorio; // folder on the host ("" = the login folder)
};

struct OpcoesEnvio {
    QString certificadosCA; // CA bundle for FTPS; empty = the system's trusted roots
    QString knownHosts;     // SSH known_hosts for SFTP; empty = ~/.ssh/known_hosts
    long tempoConexaoSeg = 30;
    long tempoSemDadosSeg = 120; // an upload that stalls this long fails
};

// Where a file goes. A bare host name means FTP with TLS required (explicit
// FTPS); "ftp://" asks for plain FTP, "ftps://" for implicit TLS, "sftp://"
// for SSH. Returns the encoded address. The folder is relative to the login folder (FTP) or to the
// home folder (SFTP) unless it starts with "/". Throws Erro on an unusable host.
QByteArray urlDestino(const DestinoHost& destino, const QString& nomeArquivo);

// Uploads the file, creating missing folders, then asks the host for the
// stored file's size and compares it with the local one. Throws a Falha on
// any failure (plain words first, libcurl's text after). TLS certificates and SSH host keys are
// always checked.
void enviaArquivo(const DestinoHost& destino, const QString& arquivoLocal,
                  const OpcoesEnvio& opcoes);

// Deletes the file `nome` from the host's folder; a file already gone is no
// failure. Throws Erro (a Falha) otherwise.
void apagaNoHost(const DestinoHost& destino, const QString& nome, const OpcoesEnvio& opcoes);

} // namespace backupravelo
