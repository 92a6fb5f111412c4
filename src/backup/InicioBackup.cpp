/*
 * Gives the main window its backup reminder and clears a leftover password from the job file at
 * start-up.
 */
#include "backup/InicioBackup.h"

#include "Erro.h"
#include "backup/ArquivoTrabalhoBackup.h"
#include "backup/LembreteBackup.h"
#include "data/Caminhos.h"
#include "shell/TMenuPrincipalForm1.h"
#include "ui/Dialogos.h"

void registraLembreteBackup(TMenuPrincipalForm1& principal) {
    // The task keeps a reference to the window, which must outlive it.
    principal.adicionaTarefaMinuto([&principal] {
        lembretebackup::Timer1Timer(principal.Timer1, principal.TcpClient1.nomeLocal());
    });
}

void removeSenhaDeixadaNoTrabalho() {
    const QString arquivo = caminhos::configBackupIni();
    // Caught here so that start-up goes on; in main an Erro from this step would end the program.
    try {
        trabalhobackup::removeSenha(arquivo);
    } catch (const Erro& e) {
        dialogos::erro(QStringLiteral("A senha do servidor de cópias ficou gravada no arquivo de "
                                      "backup %1 e não pôde ser apagada. Apague esse arquivo "
                                      "(ele é refeito no próximo backup).\n\nDetalhes técnicos: ")
                           .arg(arquivo) +
                       e.mensagem());
    }
}
