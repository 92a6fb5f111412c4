/*
 * Carries a backup job to the tool and the tool's report back through one INI file. gravaTrabalho
 * lays down the order and leTrabalho reads it on the other side; gravaResultado then writes the
 * outcome, which leResultadoCompleto picks up. Each change reads the whole file, edits it in
 * memory and replaces it through salvaPrivado. The two sides therefore have to take turns: a write
 * that falls between another's read and save is lost.
 */
#include "backup/ArquivoTrabalhoBackup.h"

#include "Erro.h"
#include "data/ArquivoIni.h"
#include "data/GravacaoAtomica.h"

#include <QFile>

namespace trabalhobackup {

namespace {

const QString kBanco = QStringLiteral("BancoDados");
const QString kHost = QStringLiteral("Host");
const QString kResultado = QStringLiteral("BackupRealizado");

// A missing file counts as an empty one, so the first job or report creates it. The functions that
// only remove keys return early instead and create nothing.
ArquivoIni leSeExistir(const QString& arquivo) {
    return QFile::exists(arquivo) ? ArquivoIni::le(arquivo, ArquivoIni::Codificacao::Utf8)
                                  : ArquivoIni();
}

// Atomic like every whole-file write, and owner-only from the first byte:
// the temporary file gets its mode before anything is written to it.
void salvaPrivado(const ArquivoIni& ini, const QString& arquivo) {
    gravaArquivoAtomico(arquivo, ini.conteudo(ArquivoIni::Codificacao::Utf8),
                        PermissoesArquivo::SoDono);
}

} // namespace

void gravaTrabalho(const QString& arquivo, const QString& pastaBanco,
                   const std::optional<DadosHost>& host) {
    ArquivoIni ini = leSeExistir(arquivo);
    ini.grava(kBanco, QStringLiteral("diretorio"), pastaBanco);
    // Without a host the section is left alone. An old user and address may stay there, and
    // leTrabalho ignores them as long as the "senha" key is gone.
    if (host) {
        ini.grava(kHost, QStringLiteral("usuario"), host->usuario);
        ini.grava(kHost, QStringLiteral("senha"), host->senha);
        ini.grava(kHost, QStringLiteral("host"), host->host);
        ini.grava(kHost, QStringLiteral("diretorio"), host->diretorio);
    }
    salvaPrivado(ini, arquivo);
}

QString leResultado(const QString& arquivo) {
    if (!QFile::exists(arquivo))
        return {};
    return ArquivoIni::le(arquivo, ArquivoIni::Codificacao::Utf8)
        .valor(kResultado, QStringLiteral("Resultado"));
}

Resultado leResultadoCompleto(const QString& arquivo) {
    if (!QFile::exists(arquivo))
        return {};
    const ArquivoIni ini = ArquivoIni::le(arquivo, ArquivoIni::Codificacao::Utf8);
    return {ini.valor(kResultado, QStringLiteral("Resultado")),
            ini.valor(kResultado, QStringLiteral("Motivo")),
            ini.valor(kResultado, QStringLiteral("Arquivo"))};
}

namespace {

// Saves even when none of the keys was there. Other keys of the section, "Aviso" among them, stay.
void removeChaves(const QString& arquivo, std::initializer_list<const char*> chaves) {
    if (!QFile::exists(arquivo))
        return;
    ArquivoIni ini = ArquivoIni::le(arquivo, ArquivoIni::Codificacao::Utf8);
    for (const char* chave : chaves)
        ini.removeChave(kResultado, QLatin1String(chave));
    salvaPrivado(ini, arquivo);
}

} // namespace

void descartaResultado(const QString& arquivo) {
    removeChaves(arquivo, {"Resultado", "Motivo"});
}

void descartaResultadoECopia(const QString& arquivo) {
    removeChaves(arquivo, {"Resultado", "Motivo", "Arquivo"});
}

void removeSenha(const QString& arquivo) {
    if (!QFile::exists(arquivo))
        return;
    ArquivoIni ini = ArquivoIni::le(arquivo, ArquivoIni::Codificacao::Utf8);
    // A file with no password in it is not rewritten, so the call made at start-up usually costs
    // one read.
    if (!ini.contem(kHost, QStringLiteral("senha")))
        return;
    ini.removeChave(kHost, QStringLiteral("senha"));
    salvaPrivado(ini, arquivo);
}

Trabalho leTrabalho(const QString& arquivo) {
    if (!QFile::exists(arquivo))
        throw Erro(QStringLiteral("O arquivo de trabalho %1 não existe.").arg(arquivo));
    const ArquivoIni ini = ArquivoIni::le(arquivo, ArquivoIni::Codificacao::Utf8);
    Trabalho t;
    t.pastaBanco = ini.valor(kBanco, QStringLiteral("diretorio"));
    // The key counts, not its text: an empty password still orders an upload, while a host made
    // only of blanks leaves t.host unset.
    if (ini.contem(kHost, QStringLiteral("senha")) &&
        !ini.valor(kHost, QStringLiteral("host")).trimmed().isEmpty())
        t.host = DadosHost{ini.valor(kHost, QStringLiteral("usuario")),
                           ini.valor(kHost, QStringLiteral("senha")),
                           ini.valor(kHost, QStringLiteral("host")),
                           ini.valor(kHost, QStringLiteral("diretorio"))};
    return t;
}

void gravaResultado(const QString& arquivo, bool realizado, const QString& motivo,
                    const QString& copia, const QString& aviso) {
    ArquivoIni ini = leSeExistir(arquivo);
    ini.grava(kResultado, QStringLiteral("Resultado"),
              realizado ? QStringLiteral("S") : QStringLiteral("N"));
    // Each outcome clears the keys of the other. An "N" written over an earlier "S" stores
    // "Motivo" and drops "Arquivo" and "Aviso"; the next "S" drops "Motivo" again.
    if (realizado)
        ini.removeChave(kResultado, QStringLiteral("Motivo"));
    else
        ini.grava(kResultado, QStringLiteral("Motivo"), motivo);
    // Only this run's copy, and only when the run succeeded: an earlier run's
    // name left here would pass for this one's.
    if (realizado && !copia.isEmpty())
        ini.grava(kResultado, QStringLiteral("Arquivo"), copia);
    else
        ini.removeChave(kResultado, QStringLiteral("Arquivo"));
    if (realizado && !aviso.isEmpty())
        ini.grava(kResultado, QStringLiteral("Aviso"), aviso);
    else
        ini.removeChave(kResultado, QStringLiteral("Aviso"));
    // The password was read at the start of the run; it is not left in clear.
    ini.removeChave(kHost, QStringLiteral("senha"));
    salvaPrivado(ini, arquivo);
}

} // namespace trabalhobackup
