#pragma once

#include "backup/ArquivoTrabalhoBackup.h"

#include <QString>

// What the clerk is told after a run of the backup tool: plain Portuguese
// first, the technical text after. The tool's own report in the job file is
// believed only when the run ended normally; a tool that could not start,
// stopped abnormally or ended with an error is told as such.
namespace relatobackup {

struct Execucao {
    enum class Fim {
        NaoIniciada, // missing, not matching its digest (then deleted), or not startable
        Terminou,    // ended by itself with `codigo`
        Interrompida // killed or crashed
    };
    Fim fim = Fim::NaoIniciada;
    int codigo = 0;
    QString saida; // what the tool wrote on its standard output
    QString erros; // what it wrote on its error output
};

struct Relato {
    bool sucesso = false;
    QString texto;
};

// After "Fazer Backup": a success only when the tool ended with 0 and wrote "S".
Relato backup(const Execucao& execucao, const trabalhobackup::Resultado& resultado);

// After "Restaurar cópia" of the copy described by `copia` (its date, for the text).
Relato restauracao(const Execucao& execucao, const QString& copia);

} // namespace relatobackup
