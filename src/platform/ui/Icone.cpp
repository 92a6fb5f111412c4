/*
 * Registers the compiled-in resources, then gathers one PNG per size into the icon.
 */
#include "ui/Icone.h"

static void iniciaRecursos() {
    Q_INIT_RESOURCE(icones);
}

QIcon iconeRavelo() {
    iniciaRecursos();
    QIcon icone;
    for (int n : {16, 22, 24, 32, 48, 64, 128, 256})
        icone.addFile(QStringLiteral(":/icones/ravelo-%1.png").arg(n), QSize(n, n));
    return icone;
}
