/*
 * Seeds a data root from an installation's files in three steps: the default menu, the postal-code
 * tables and the companion programs. Each step looks at what the data root already holds before it
 * writes, and adds one line per change to a list shared by all three. An empty origin folder or an
 * absent source skips its step quietly, while an Erro leaves at once, so the steps after it do not
 * run.
 */
#include "shell/PreparacaoInicial.h"

#include "Erro.h"
#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "data/GravacaoAtomica.h"
#include "data/ImportacaoCep.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "shell/Complementos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QByteArray leArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, f.errorString()));
    return f.readAll();
}

// The mere presence of a menu decides: one already in the data root is never compared with the
// default or replaced by it.
void preparaMenu(const OrigemPreparacao& origem, QStringList& feitos) {
    if (origem.pastaDados.isEmpty())
        return;
    const QString padrao = origem.pastaDados + QStringLiteral("/menu/Configuracoes.txt");
    const QString destino = caminhos::arquivoMenu();
    if (QFileInfo::exists(destino) || !QFileInfo(padrao).isFile())
        return;
    // The source is read whole before the write begins, so an unreadable default throws with the
    // destination untouched.
    gravaArquivoAtomico(destino, leArquivo(padrao));
    feitos << QStringLiteral("Menu padrão instalado em %1").arg(destino);
}

void preparaCeps(const OrigemPreparacao& origem, QStringList& feitos) {
    if (origem.pastaDados.isEmpty())
        return;
    const QDir pasta(origem.pastaDados + QStringLiteral("/cep"));
    // The state's code becomes part of a table name: two letters and nothing else.
    static const QRegularExpression nome(QStringLiteral("^Cep_([A-Za-z]{2})\\.csv$"));
    // The wildcard only narrows the list and the expression decides: Cep_SP2.csv gets past the
    // first and is dropped by the second. A missing folder lists nothing.
    for (const QFileInfo& csv :
         pasta.entryInfoList({QStringLiteral("Cep_*.csv")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = nome.match(csv.fileName());
        if (!m.hasMatch())
            continue;
        // Upper case gives one table name per state: Cep_sp.csv leads to Cep_SP.
        const QString uf = m.captured(1).toUpper();
        // Opened only when a valid file turns up, so an origin without postal codes never needs
        // the database.
        if (!db::Connection::isOpen(kAliasRavelo))
            abreBancoRavelo();
        if (db::Connection::tableExists(kAliasRavelo, QStringLiteral("Cep_") + uf))
            continue;
        const int n = importaCep(uf, csv.absoluteFilePath());
        feitos << QStringLiteral("Cep_%1: %2 CEPs importados").arg(uf).arg(n);
    }
}

void preparaPrograma(const OrigemPreparacao& origem, Complemento c, QStringList& feitos) {
    if (origem.pastaProgramas.isEmpty())
        return;
    const QString nome = nomeComplemento(c);
    const QString fonte = origem.pastaProgramas + QLatin1Char('/') + nome;
    if (!QFileInfo(fonte).isFile())
        return;
    const QString digest = digestSha256(fonte);
    // An empty digest counts as a failed read. Carried on, it could equal an empty digest of the
    // copy and pass for up to date.
    if (digest.isEmpty())
        throw Erro(QStringLiteral("Não foi possível ler o arquivo %1").arg(fonte));
    const QString destino = arquivoComplemento(c);
    if (digestSha256(destino) != digest) {
        gravaArquivoAtomico(destino, leArquivo(fonte));
        // Only bytes were copied, not the source's mode: the owner may rewrite the copy, and
        // everyone may read and run it.
        QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
        // Checked again from the copy: a failed write must not be recorded as good.
        if (digestSha256(destino) != digest)
            throw Erro(QStringLiteral("A cópia de %1 em %2 não confere").arg(nome, destino));
        feitos << QStringLiteral("%1 instalado em %2").arg(nome, destino);
    }
    // Kept outside the copy step, so a missing or stale setting is put right even when the program
    // in place already matches.
    if (configuracao::digestPrograma(nome) != digest) {
        configuracao::grava(QStringLiteral("Digest/") + nome, digest);
        feitos << QStringLiteral("Digest/%1 = %2").arg(nome, digest);
    }
}

} // namespace

OrigemPreparacao origemInstalada() {
    // Both folders hang from the executable's own folder, not the working directory; cleanPath
    // then folds the "..", so /usr/bin/../share/ravelo becomes /usr/share/ravelo.
    const QString bin = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    return {QDir::cleanPath(bin + QStringLiteral(RAVELO_DADOS_RELATIVO)),
            QDir::cleanPath(bin + QStringLiteral(RAVELO_PROGRAMAS_RELATIVO))};
}

QStringList preparaRaizDados(const OrigemPreparacao& origem) {
    QStringList feitos;
    preparaMenu(origem, feitos);
    preparaCeps(origem, feitos);
    for (Complemento c : {Complemento::Orcamento, Complemento::Backup})
        preparaPrograma(origem, c, feitos);
    return feitos;
}
