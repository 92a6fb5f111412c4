#include "app/Modulos.h"

#include "backup/InicioBackup.h"
#include "backup/TConfigBackupForm1.h"
#include "clients/TCadClientesForm1.h"
#include "email/TCadEmailForm1.h"
#include "labels/TMenuImpEtiquetasForm1.h"
#include "quotes/TOrcamentosForm1.h"
#include "shell/JanelaModulo.h"
#include "shell/TMenuPrincipalForm1.h"
#include "support/TSuporteTecnicoForm1.h"

void registraModulos() {
    // The tree menu's positions, in the order of its lines. Every window opens
    // in the normal state: a minimised frame with only the system-menu icon
    // could not be restored by the user.
    registraJanela(0, CadClientesForm1);
    registraJanela(1, CadEmailForm1);
    registraJanela(2, OrcamentosForm1);
    registraJanela(3, MenuImpEtiquetasForm1);
    registraJanela(4, ConfigBackupForm1);
    registraJanela(5, SuporteTecnicoForm1);
}

void ligaJanelaPrincipal(TMenuPrincipalForm1& principal) {
    // A password a killed run left in the backup job file goes at once.
    removeSenhaDeixadaNoTrabalho();
    // The once-a-minute reminder of a due backup.
    registraLembreteBackup(principal);
}
