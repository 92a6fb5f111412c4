/*
 * Turns the way a tool run ended, its exit code and its report into one text and a success flag.
 * How the process ended is judged first, and the rest is looked at only for a run that ended by
 * itself. Both public functions are pure: they read their arguments and touch no file or window.
 */
#include "backup/RelatoBackup.h"

namespace relatobackup {

namespace {

// Starts in lower case because it is joined to a sentence that ends in a colon.
const QString kSemPrograma = QStringLiteral(
    "o programa de backup (BackupRavelo) não está disponível neste computador: não foi possível "
    "baixá-lo, ou o arquivo não confere com a versão esperada e foi apagado. Verifique a conexão "
    "com a Internet e tente de novo.");

// The technical text after the plain words, when there is one.
QString detalhes(const QString& tecnico) {
    const QString t = tecnico.trimmed();
    return t.isEmpty() ? QString() : QStringLiteral("\n\nDetalhes técnicos: ") + t;
}

// The two texts end differently: the first is complete, with its full stop and technical details,
// while the second stops after the code so that the caller can go on with the sentence.
QString fimAnormal(const Execucao& e) {
    if (e.fim == Execucao::Fim::Interrompida)
        return QStringLiteral("o programa de backup parou antes de terminar (foi encerrado de "
                              "forma anormal).") +
               detalhes(e.erros);
    return QStringLiteral("o programa de backup terminou com erro (código %1)").arg(e.codigo);
}

} // namespace

Relato backup(const Execucao& e, const trabalhobackup::Resultado& r) {
    const QString naoFeito = QStringLiteral("O backup NÃO foi feito: ");
    switch (e.fim) {
    case Execucao::Fim::NaoIniciada:
        return {false, naoFeito + kSemPrograma};
    case Execucao::Fim::Interrompida:
        return {false, naoFeito + fimAnormal(e)};
    case Execucao::Fim::Terminou:
        break;
    }
    // Both signs are needed: code 0 with no "S" falls through to the failures below.
    if (e.codigo == 0 && r.resultado == QLatin1String("S")) {
        QString texto = QStringLiteral("Backup realizado com sucesso.");
        if (!r.arquivo.isEmpty())
            texto += QStringLiteral("\n\nCópia gravada: ") + r.arquivo;
        return {true, texto};
    }
    // A reason given by the tool says more than its exit code, so "N" is handled before the code
    // is looked at.
    if (r.resultado == QLatin1String("N")) {
        const QString motivo =
            r.motivo.trimmed().isEmpty()
                ? QStringLiteral("o programa de backup não informou o motivo.") + detalhes(e.erros)
                : r.motivo.trimmed();
        return {false, QStringLiteral("O backup NÃO foi feito.\n\n") + motivo};
    }
    // Reached only with a code other than 0: "S" with code 2 is told as a doubtful backup, not as
    // a success.
    if (r.resultado == QLatin1String("S"))
        // It said "S" but did not end well: the copy cannot be trusted.
        return {false, QStringLiteral("O backup pode não ter sido concluído: o programa de backup "
                                      "informou sucesso, mas ") +
                           fimAnormal(e) + QStringLiteral(".") + detalhes(e.erros)};
    // With code 3 and no report the text reads "terminou com erro (código 3) sem informar o
    // motivo."
    if (e.codigo != 0)
        return {false, naoFeito + fimAnormal(e) + QStringLiteral(" sem informar o motivo.") +
                           detalhes(e.erros)};
    return {false, naoFeito +
                       QStringLiteral("o programa de backup terminou sem informar o resultado.") +
                       detalhes(e.erros)};
}

// A restore is judged by its exit code alone; the job file plays no part.
Relato restauracao(const Execucao& e, const QString& copia) {
    const QString naoFeita = QStringLiteral("A cópia de %1 NÃO foi restaurada").arg(copia);
    switch (e.fim) {
    case Execucao::Fim::NaoIniciada:
        return {false, naoFeita + QStringLiteral(": ") + kSemPrograma};
    case Execucao::Fim::Interrompida:
        return {false, naoFeita + QStringLiteral(": ") + fimAnormal(e) +
                           QStringLiteral("\n\nConfira os dados antes de continuar o trabalho.")};
    case Execucao::Fim::Terminou:
        break;
    }
    if (e.codigo == 0)
        return {true, QStringLiteral("Cópia de %1 restaurada com sucesso: os dados voltaram a "
                                     "esse momento.")
                              .arg(copia) +
                          detalhes(e.saida)};
    // The exit code is shown only when the error output is blank.
    return {false, naoFeita + QStringLiteral("; os dados continuam como estavam.") +
                       detalhes(e.erros.trimmed().isEmpty() ? fimAnormal(e) : e.erros)};
}

} // namespace relatobackup
