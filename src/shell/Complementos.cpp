/*
 * Ties each companion program to one name, from which come its local path, its download path and
 * the key of its expected SHA-256 in the settings. Fetching only writes the file and marks it
 * executable; the digest is compared when the program is about to run. Both run functions delete a
 * present file that fails this check, so the caller has to fetch it again before the next try. One
 * of them answers with a plain bool, the other collects the exit status and the tail of the error
 * output.
 */
#include "shell/Complementos.h"

#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "data/MD.h"
#include "data/Rotinas.h"
#include "shell/BaixaEEspera.h"

#include "Erro.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <openssl/evp.h>

#include <memory>

namespace {

// Our companion programs read the permanent database as well: a server's
// password kept in the settings goes to them in their environment (only the
// same user can read a process's environment), never on a command line.
QProcessEnvironment ambienteDoComplemento() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (configuracao::servidorBanco().isEmpty())
        return env;
    try {
        // An empty password inserts nothing, so a PGPASSWORD inherited from this process stays in
        // force.
        if (const QString senha = senhaClaraServidorBanco(); !senha.isEmpty())
            env.insert(QStringLiteral("PGPASSWORD"), senha);
    } catch (const Erro& e) {
        // libpq may still find it in ~/.pgpass; the program says if it cannot.
        qWarning("%s", qUtf8Printable(e.mensagem()));
    }
    return env;
}

} // namespace

QString nomeComplemento(Complemento c) {
    switch (c) {
    case Complemento::Orcamento:
        return QStringLiteral("OrcamentoRavelo");
    case Complemento::Backup:
        return QStringLiteral("BackupRavelo");
    case Complemento::TeamViewer:
        return QStringLiteral("TeamViewer_Setup");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets the
    // compiler warn when a new program lacks its name.
    return {};
}

QString arquivoComplemento(Complemento c) {
    return caminhos::programa(nomeComplemento(c));
}

QString caminhoDownloadComplemento(Complemento c) {
    return QStringLiteral("/Complementos/Aplicativos/") + nomeComplemento(c);
}

QString digestSha256(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The smart pointer frees the context on every early return below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    // Read in 64 KiB blocks, so a large program is never held whole in memory. The block can start
    // uninitialized because only the n bytes just read are hashed.
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(bloco.data(), bloco.size());
        // A read error gives an empty result, not the digest of the part read so far.
        if (n < 0)
            return {};
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), bloco.constData(), static_cast<size_t>(n)) != 1)
            return {};
    }
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &tamanho) != 1)
        return {};
    // The 32 digest bytes become 64 lower-case hex digits.
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(md), static_cast<int>(tamanho)).toHex());
}

bool complementoIntegro(Complemento c) {
    const QString esperado = configuracao::digestPrograma(nomeComplemento(c));
    if (esperado.isEmpty())
        return false;
    const QString digest = digestSha256(arquivoComplemento(c));
    // The comparison is case-sensitive, so the expected digest has to be in lower case.
    return !digest.isEmpty() && digest == esperado;
}

void BaixaComplemento(Complemento c) {
    const QString arquivo = arquivoComplemento(c);
    BaixaEEspera(caminhoDownloadComplemento(c), arquivo);
    // A fetched program arrives as plain data; the digest check guards its start.
    QFile f(arquivo);
    // The execute bits are added to the permissions the file already has; the others stay as they
    // were.
    if (f.exists())
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

bool ExecutaComplemento(Complemento c) {
    const QString arquivo = arquivoComplemento(c);
    // A digest not set in the settings fails here too, so the file is deleted in that case as
    // well.
    if (!complementoIntegro(c)) {
        QFile::remove(arquivo);
        return false;
    }
    if (c == Complemento::TeamViewer) {
        const QFileInfo info(arquivo);
        return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
    }
    return ExecutaEEspera(arquivo, QString(), ModoJanela::Normal);
}

ExecucaoComplemento executaComplementoRelatando(Complemento c,
                                                const std::function<void()>& antesDeIniciar) {
    ExecucaoComplemento r;
    const QString arquivo = arquivoComplemento(c);
    // The result still holds its initial Ausente here.
    if (!QFileInfo::exists(arquivo))
        return r;
    if (!complementoIntegro(c)) {
        QFile::remove(arquivo);
        r.situacao = ExecucaoComplemento::Situacao::Recusado;
        return r;
    }
    if (antesDeIniciar)
        antesDeIniciar();
    const QFileInfo info(arquivo);
    QProcess processo;
    processo.setProgram(info.absoluteFilePath());
    processo.setWorkingDirectory(info.absolutePath());
    // The installer runs with the plain inherited environment, without the database password.
    if (c != Complemento::TeamViewer)
        processo.setProcessEnvironment(ambienteDoComplemento());
    // Standard output goes straight to this process's own, while standard error stays captured for
    // the loop below.
    processo.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    processo.setInputChannelMode(QProcess::ForwardedInputChannel);
    processo.start();
    if (!processo.waitForStarted(-1)) {
        r.situacao = ExecucaoComplemento::Situacao::NaoIniciado;
        r.falha = processo.errorString();
        return r;
    }
    // Read as it comes (a program that writes much on its error output would
    // otherwise block on a full pipe), keeping the end, which carries the reason.
    constexpr int kMaximo = 2000;
    QByteArray erro;
    while (processo.state() != QProcess::NotRunning) {
        processo.waitForFinished(200);
        erro += processo.readAllStandardError();
        // With 1900 bytes kept and 300 arriving, the first 200 of the 2200 are dropped.
        if (erro.size() > kMaximo)
            erro = erro.right(kMaximo);
    }
    // Picks up what arrived between the last read and the end of the process.
    erro += processo.readAllStandardError();
    if (erro.size() > kMaximo)
        erro = erro.right(kMaximo);
    r.situacao = ExecucaoComplemento::Situacao::Terminou;
    r.saidaNormal = processo.exitStatus() == QProcess::NormalExit;
    // Meaningful only when saidaNormal is true; after a crash Qt gives no valid exit code.
    r.codigoSaida = processo.exitCode();
    r.erroPadrao = QString::fromUtf8(erro).trimmed();
    return r;
}
