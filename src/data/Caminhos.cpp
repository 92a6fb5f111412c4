/*
 * Builds paths by joining fixed folder and file names to the data root with "/". Each call asks
 * configuracao for the root again, so a changed setting takes effect at the next call; nothing
 * here creates a folder or checks that one exists.
 */
#include "data/Caminhos.h"

#include "data/Configuracao.h"

namespace caminhos {

namespace {
QString sob(const QString& pasta, const QString& nome) {
    return pasta + QLatin1Char('/') + nome;
}
} // namespace

QString raiz() {
    return configuracao::raizDados();
}
QString backup() {
    return sob(raiz(), QStringLiteral("Backup"));
}
QString configuracoes() {
    return sob(raiz(), QStringLiteral("Configurações"));
}
QString tmp() {
    return sob(raiz(), QStringLiteral("TMP"));
}
QString exe() {
    return sob(raiz(), QStringLiteral("EXE"));
}
QString pdf() {
    return sob(raiz(), QStringLiteral("PDF"));
}

QStringList pastasRaiz() {
    // The root stands first, so creating the folders in this order finds each parent in place.
    return {raiz(), backup(), configuracoes(), tmp(), exe(), pdf()};
}

QString arquivoMenu() {
    return sob(configuracoes(), QStringLiteral("Configuracoes.txt"));
}
QString tabelaTrabalho(const QString& nome) {
    return sob(tmp(), nome);
}
QString programa(const QString& nomeArquivo) {
    return sob(exe(), nomeArquivo);
}
QString relatorioIni() {
    return sob(tmp(), QStringLiteral("Relatorio.ini"));
}
QString servicosTmp() {
    return sob(tmp(), QStringLiteral("Servicos.tmp"));
}
QString pdfOrcamento(int numero) {
    // Quote 12 gives "Orcamento_12.pdf"; the number is not padded.
    return sob(pdf(), QStringLiteral("Orcamento_%1.pdf").arg(numero));
}
QString pdfComplemento(int numero) {
    return sob(pdf(), QStringLiteral("OrcamentoComplemento_%1.pdf").arg(numero));
}
QString configBackupIni() {
    return sob(backup(), QStringLiteral("ConfigBackup.ini"));
}

} // namespace caminhos
