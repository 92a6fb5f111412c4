#include "app/Modulos.h"

#include "backup/ModuloBackup.h"
#include "clients/ModuloClientes.h"
#include "email/ModuloEmail.h"
#include "labels/ModuloEtiquetas.h"
#include "quotes/ModuloOrcamentos.h"
#include "shell/TMenuPrincipalForm1.h"
#include "support/ModuloSuporte.h"

void registraModulos() {
    // Tree positions: 0 client registry, 1 e-mail accounts, 2 quotes, 3 labels,
    // 4 backup settings, 5 technical support.
    registraModuloClientes();
    registraModuloEmail();
    registraModuloOrcamentos();
    registraModuloEtiquetas();
    registraModuloBackup();
    registraModuloSuporte();
}

void ligaJanelaPrincipal(TMenuPrincipalForm1& principal) {
    // A password a killed run left in the backup job file goes at once.
    removeSenhaDeixadaNoTrabalho();
    // The once-a-minute reminder of a due backup.
    registraLembreteBackup(principal);
}
