#include "shell/Modulos.h"

#include "clients/ModuloClientes.h"
#include "shell/JanelaModulo.h"

void registraModulos() {
    // Position 0: client registry; the other positions follow as their windows arrive.
    registraModuloClientes();
}
