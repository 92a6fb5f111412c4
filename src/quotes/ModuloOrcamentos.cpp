/*
 * Registers the quote wizard at menu position 2 with two callbacks: one returns its window, or
 * null while there is none, and the other opens it.
 */
#include "quotes/ModuloOrcamentos.h"

#include "quotes/TOrcamentosForm1.h"
#include "shell/JanelaModulo.h"

void registraModuloOrcamentos() {
    registraModulo(
        2, {[]() -> QWidget* { return OrcamentosForm1 ? OrcamentosForm1->janela() : nullptr; },
            [] { abreJanela(OrcamentosForm1); }});
}
