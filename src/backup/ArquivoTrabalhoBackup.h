#pragma once

#include <QString>
#include <optional>

// The backup job file ("ConfigBackup.ini" in the data root's Backup folder):
// written by the application for the backup tool, which reports in it. The
// file is updated in place: sections and keys a run does not write keep their
// values. It may hold the host password in clear for the tool's run, so it is
// always written readable by its owner only.
namespace trabalhobackup {

struct DadosHost {
    QString usuario;
    QString senha;
    QString host;
    QString diretorio;
};

struct Trabalho {
    QString pastaBanco;
    // Set when this run also uploads: the "Host" section holds a "senha" key.
    // The application removes that key after every run, so a section left by
    // an earlier run (the host no longer chosen) is not taken as a new order.
    std::optional<DadosHost> host;
};

// Application side: "BancoDados"/"diretorio", then, when a host is given,
// "Host"/"usuario", "senha", "host", "diretorio", in this order.
void gravaTrabalho(const QString& arquivo, const QString& pastaBanco,
                   const std::optional<DadosHost>& host);
// "Resultado" of "BackupRealizado"; empty when the file or the key is missing.
QString leResultado(const QString& arquivo);
// What the tool reported in "BackupRealizado" (each empty when missing).
struct Resultado {
    QString resultado; // "S" when the backup was made
    QString motivo;    // the reason of a backup not made
    QString arquivo;   // name of the copy kept by that run
};
Resultado leResultadoCompleto(const QString& arquivo);
// Removes the result of an earlier run ("Resultado" and "Motivo"), so that a
// tool that does not run, or ends before reporting, is never read as a success.
void descartaResultado(const QString& arquivo);
// The same and the copy that run kept ("Arquivo"): what is there after the
// next run was written by it, so an earlier copy is never shown as its own.
void descartaResultadoECopia(const QString& arquivo);
// Removes "Host"/"senha" (nothing happens when it is not there).
void removeSenha(const QString& arquivo);

// Tool side. leTrabalho throws Erro when the file cannot be read.
Trabalho leTrabalho(const QString& arquivo);
// "BackupRealizado": "Resultado" = "S" or "N", "Motivo" = the reason of an "N"
// (removed on "S"; plain words first, the technical text after), "Arquivo" =
// this run's copy (written on "S" only, removed otherwise), "Aviso" = a loose
// end of an "S" (removed otherwise). "Host"/"senha" is removed as well.
void gravaResultado(const QString& arquivo, bool realizado, const QString& motivo,
                    const QString& copia, const QString& aviso = {});

} // namespace trabalhobackup
