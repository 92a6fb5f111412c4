#pragma once

#include "CopiaServidor.h"
#include "EnvioHost.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One backup run: copy, check, compress, keep the last copies, upload.
namespace backupravelo {

struct Trabalho {
    QString pastaBanco;              // folder of "Ravelo.sqlite"
    std::optional<DestinoHost> host; // set when a copy also goes to the host
    // Set when the database is on a server (servidorDasConfiguracoes): the
    // copy is pg_dump's, marked as such, and `pastaBanco` is not used.
    std::optional<ServidorBanco> servidor = std::nullopt;
};

struct OpcoesBackup {
    QString pastaBackup; // where the compressed copies are kept
    int copiasMantidas = 30;
    OpcoesEnvio envio;
    QDateTime momento = QDateTime::currentDateTime(); // names the copy
};

struct ResultadoBackup {
    bool realizado = false;
    QString motivo;  // one line, set when not realizado: plain words, then the technical text
    QString arquivo; // the copy kept locally (set once it is kept)
    QString aviso;   // a realizado run's loose end (old copies left on the host)
};

// The settings the tool reads from the application's settings file:
// Backup/Copias (default 30), Backup/CertificadosCA, Backup/KnownHosts.
OpcoesBackup opcoesDasConfiguracoes(const QString& pastaBackup);

// Runs every step, one run at a time per backup folder (a second is refused);
// never throws. `realizado` only when every step succeeded. Leftovers of runs
// cut short are removed first; every file made is owner-only. The copy kept
// carries the tool's mark; only marked copies are rotated, locally and (by the
// names sent, listed in .CopiasNoHost) on the host. Copies of the SQLite file
// and of a server share names and rotation; the mark tells them apart.
ResultadoBackup executaBackup(const Trabalho& trabalho, const OpcoesBackup& opcoes);

} // namespace backupravelo
