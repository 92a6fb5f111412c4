#include "app/Modulos.h"

#include "clients/ModuloClientes.h"
#include "shell/TMenuPrincipalForm1.h"

void registraModulos() {
    // Tree positions: 0 client registry; the others follow as their windows arrive.
    registraModuloClientes();
}

void ligaJanelaPrincipal(TMenuPrincipalForm1& principal) {
    Q_UNUSED(principal);
}
