/*
 * Builds the single-line failure texts shown to the clerk. Falha keeps both parts flattened and
 * also hands Erro the joined message, so code that catches only Erro still gets the full text.
 */
#include "Motivo.h"

#include <cerrno>

namespace backupravelo {

namespace {
QString umaLinha(QString texto) {
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return texto.simplified();
}
} // namespace

// Technical text made only of whitespace counts as none, so no empty "Detalhe técnico:" is left
// dangling.
QString motivo(const QString& simples, const QString& tecnico) {
    const QString t = umaLinha(tecnico);
    return t.isEmpty() ? umaLinha(simples)
                       : umaLinha(simples) + QStringLiteral(" Detalhe técnico: ") + t;
}

Falha::Falha(const QString& simples, const QString& tecnico)
    : Erro(motivo(simples, tecnico)), m_simples(umaLinha(simples)), m_tecnico(umaLinha(tecnico)) {}

QString discoCheio() {
    return QStringLiteral("O disco onde as cópias são gravadas está cheio; libere espaço e faça "
                          "o backup de novo.");
}

bool ehDiscoCheio(int erroSistema) {
    return erroSistema == ENOSPC || erroSistema == EDQUOT;
}

} // namespace backupravelo
