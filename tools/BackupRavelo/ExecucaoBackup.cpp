#include "ExecucaoBackup.h"

#include "Compressao.h"
#include "CopiaBanco.h"
#include "Erro.h"
#include "Rotacao.h"
#include "data/Configuracao.h"
#include "db/Connection.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <future>

namespace backupravelo {

namespace {

QString umaLinha(QString texto) {
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return texto.simplified();
}

} // namespace

OpcoesBackup opcoesDasConfiguracoes(const QString& pastaBackup) {
    OpcoesBackup o;
    o.pastaBackup = pastaBackup;
    const auto s = configuracao::abre();
    bool ok = false;
    const int copias = s->value(QStringLiteral("Backup/Copias")).toInt(&ok);
    if (ok && copias > 0)
        o.copiasMantidas = copias;
    o.envio.certificadosCA = s->value(QStringLiteral("Backup/CertificadosCA")).toString();
    o.envio.knownHosts = s->value(QStringLiteral("Backup/KnownHosts")).toString();
    return o;
}

ResultadoBackup executaBackup(const Trabalho& trabalho, const OpcoesBackup& opcoes) {
    ResultadoBackup r;
    QDir pasta(opcoes.pastaBackup);
    QString nome = nomeCopia(opcoes.momento);
    const QString instantaneo = pasta.filePath(nome + QStringLiteral(".sqlite-parcial"));
    const QString comprimido = pasta.filePath(nome + QStringLiteral(".parcial"));
    try {
        if (trabalho.pastaBanco.trimmed().isEmpty())
            throw Erro(
                QStringLiteral("O arquivo de trabalho não informa a pasta do banco de dados."));
        if (!QDir().mkpath(opcoes.pastaBackup))
            throw Erro(
                QStringLiteral("Não foi possível criar a pasta %1.").arg(opcoes.pastaBackup));
        if (pasta.exists(nome))
            throw Erro(QStringLiteral("A cópia %1 já existe.").arg(nome));

        copiaBanco(db::Connection::databaseFile(trabalho.pastaBanco), instantaneo);
        // The check and the compression both only read the copy: they run side
        // by side, and the compressed file is kept only when the check passes.
        auto verificacao = std::async(std::launch::async,
                                      [instantaneo] { return problemaIntegridade(instantaneo); });
        try {
            comprime(instantaneo, comprimido);
        } catch (...) {
            verificacao.wait();
            throw;
        }
        const QString problema = verificacao.get();
        if (!problema.isEmpty())
            throw Erro(QStringLiteral("A cópia não passou na verificação de integridade: %1")
                           .arg(problema));
        QFile::remove(instantaneo);
        if (!QFile::rename(comprimido, pasta.filePath(nome)))
            throw Erro(QStringLiteral("Não foi possível gravar %1.").arg(pasta.filePath(nome)));
        r.arquivo = pasta.filePath(nome);
        removeCopiasAntigas(opcoes.pastaBackup, opcoes.copiasMantidas);

        if (trabalho.host)
            enviaArquivo(*trabalho.host, r.arquivo, opcoes.envio);
        r.realizado = true;
    } catch (const Erro& e) {
        r.motivo = umaLinha(e.mensagem());
    } catch (const std::exception& e) {
        r.motivo = umaLinha(QString::fromLocal8Bit(e.what()));
    }
    QFile::remove(instantaneo);
    QFile::remove(comprimido);
    return r;
}

} // namespace backupravelo
