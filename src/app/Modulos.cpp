#include "app/Modulos.h"

#include "clients/ModuloClientes.h"
#include "email/ModuloEmail.h"
#include "labels/ModuloEtiquetas.h"
#include "quotes/ModuloOrcamentos.h"
#include "shell/TMenuPrincipalForm1.h"
#include "support/ModuloSuporte.h"

void registraModulos() {
    // Tree positions: 0 client registry, 1 e-mail accounts, 2 quotes, 3 labels,
    // 5 technical support.
    registraModuloClientes();
    registraModuloEmail();
    registraModuloOrcamentos();
    registraModuloEtiquetas();
    registraModuloSuporte();
}

void ligaJanelaPrincipal(TMenuPrincipalForm1& principal) {
    Q_UNUSED(principal);
}
