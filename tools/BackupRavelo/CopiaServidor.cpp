#include "CopiaServidor.h"

#include "Compressao.h"
#include "Erro.h"
#include "Motivo.h"
#include "Passos.h"
#include "Rotacao.h"
#include "data/Configuracao.h"
#include "data/SenhaProtegida.h"
#include "data/postgresql/ConexaoPostgresql.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

namespace backupravelo {

namespace {

// What every custom-format archive of pg_dump starts with.
const QByteArray kInicioArquivoPg = QByteArrayLiteral("PGDMP");
constexpr qint64 kBloco = 1 << 20;

const QString kServidorIntacto = QStringLiteral("o banco do servidor continua como estava.");

// Debian's own folder first: /usr/bin/pg_dump is a wrapper that may pick
// another installed version.
QString programa(const QString& nome) {
    const QString debian = QStringLiteral("/usr/lib/postgresql/15/bin/") + nome;
    const QString achado =
        QFileInfo(debian).isExecutable() ? debian : QStandardPaths::findExecutable(nome);
    if (achado.isEmpty())
        throw falha(QStringLiteral("As ferramentas de cópia do PostgreSQL não estão instaladas "
                                   "neste computador (pacote postgresql-client-15)."),
                    QStringLiteral("%1 não encontrado.").arg(nome));
    return achado;
}

void prepara(QProcess& p, const QString& nome, const QStringList& argumentos,
             const ServidorBanco& servidor) {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    if (!servidor.senha.isEmpty())
        ambiente.insert(QStringLiteral("PGPASSWORD"), servidor.senha);
    // A server that does not answer (not one that refuses) would otherwise
    // hold the run for minutes; a connect_timeout in the string still wins.
    if (!ambiente.contains(QStringLiteral("PGCONNECT_TIMEOUT")))
        ambiente.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("20"));
    p.setProcessEnvironment(ambiente);
    p.setProgram(programa(nome));
    // --no-password: a missing password is a failure, never a prompt.
    p.setArguments(argumentos + QStringList{QStringLiteral("--no-password"),
                                            QStringLiteral("--dbname=") + servidor.conexao});
}

void inicia(QProcess& p) {
    p.start();
    if (!p.waitForStarted(-1))
        throw falha(QStringLiteral("As ferramentas de cópia do PostgreSQL não puderam ser "
                                   "executadas."),
                    QStringLiteral("%1: %2").arg(p.program(), p.errorString()));
}

// What the program said on its error output, or how it ended.
QString relato(QProcess& p) {
    const QString texto = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (!texto.isEmpty())
        return texto;
    if (p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 terminou de forma anormal.")
            .arg(QFileInfo(p.program()).fileName());
    return QStringLiteral("%1 terminou com o código %2.")
        .arg(QFileInfo(p.program()).fileName())
        .arg(p.exitCode());
}

bool terminouBem(const QProcess& p) {
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

ServidorBanco servidorDe(const QString& conexao, const QString& senhaArmazenada) {
    postgresql::ParametrosConexao parametros;
    try {
        parametros = postgresql::leConexao(conexao);
    } catch (const Erro& e) {
        throw falha(QStringLiteral("A conexão com o servidor PostgreSQL nas configurações "
                                   "(Dados/Servidor) está mal escrita; corrija-a."),
                    e.mensagem());
    }
    ServidorBanco s;
    postgresql::ParametrosConexao semSenha;
    for (const auto& p : parametros) {
        if (p.first == u"password")
            s.senha = p.second;
        else
            semSenha.append(p);
    }
    if (!senhaArmazenada.isEmpty()) {
        try {
            s.senha = senhaprotegida::revela(senhaArmazenada);
        } catch (const Erro& e) {
            throw falha(QStringLiteral("A senha do servidor PostgreSQL guardada nas "
                                       "configurações (Dados/SenhaServidor) não pôde ser lida; "
                                       "grave-a de novo."),
                        e.mensagem());
        }
    }
    s.conexao = postgresql::escreveConexao(semSenha);
    return s;
}

std::optional<ServidorBanco> servidorDasConfiguracoes() {
    const auto config = configuracao::abre();
    const QString conexao = config->value(QStringLiteral("Dados/Servidor")).toString().trimmed();
    if (conexao.isEmpty())
        return std::nullopt;
    return servidorDe(conexao, config->value(QStringLiteral("Dados/SenhaServidor")).toString());
}

qint64 copiaServidor(const ServidorBanco& servidor, const QString& destino,
                     const QByteArray& inicio) {
    qint64 bytes = 0;
    try {
        QProcess pgDump;
        // No compression of its own: Zstandard does better on the whole stream.
        prepara(pgDump, QStringLiteral("pg_dump"),
                {QStringLiteral("--format=custom"), QStringLiteral("--compress=0"),
                 QStringLiteral("--lock-wait-timeout=60000")},
                servidor);
        pgDump.setStandardInputFile(QProcess::nullDevice());
        pgDump.setReadChannel(QProcess::StandardOutput);
        SaidaComprimida saida(destino, inicio, 0, SaidaComprimida::kRestoDesconhecido);
        inicia(pgDump);
        QByteArray comeco;
        for (;;) {
            const QByteArray bloco = pgDump.read(kBloco);
            if (!bloco.isEmpty()) {
                if (comeco.size() < kInicioArquivoPg.size())
                    comeco += bloco.left(kInicioArquivoPg.size() - comeco.size());
                saida.acrescenta(bloco.constData(), size_t(bloco.size()));
                bytes += bloco.size();
                continue;
            }
            if (pgDump.state() == QProcess::NotRunning)
                break;
            // False with the program still running: its output is closed, so
            // only its end is left to wait for.
            if (!pgDump.waitForReadyRead(-1))
                pgDump.waitForFinished(-1);
        }
        pgDump.waitForFinished(-1);
        if (!terminouBem(pgDump))
            throw falha(QStringLiteral("O servidor PostgreSQL não entregou a cópia do banco de "
                                       "dados (servidor desligado ou fora da rede, senha errada "
                                       "ou banco inexistente); nada foi guardado."),
                        relato(pgDump));
        if (bytes == 0 || comeco != kInicioArquivoPg)
            throw falha(QStringLiteral("O servidor PostgreSQL entregou uma cópia vazia ou "
                                       "ilegível; nada foi guardado."),
                        QStringLiteral("pg_dump: %1 bytes. %2").arg(bytes).arg(relato(pgDump)));
        saida.conclui({});
        passo(Passo::CopiaGravada);
        confereComprimido(destino, bytes);
    } catch (...) {
        QFile::remove(destino);
        throw;
    }
    return bytes;
}

QStringList outrasConexoes(const ServidorBanco& servidor) {
    static QAtomicInt serie;
    auto parametros = postgresql::leConexao(servidor.conexao);
    if (!servidor.senha.isEmpty())
        parametros.append({QStringLiteral("password"), servidor.senha});
    const QString nome =
        QStringLiteral("backupravelo-conexoes-%1").arg(serie.fetchAndAddRelaxed(1));
    QStringList outras;
    QString erro;
    {
        QSqlDatabase banco = postgresql::abreConexao(nome, postgresql::escreveConexao(parametros));
        // Client sessions only: the server's own workers (autovacuum) come and go.
        QSqlQuery q(banco);
        if (q.exec(
                QStringLiteral("SELECT pid, COALESCE(usename, ''), COALESCE(application_name, ''), "
                               "COALESCE(host(client_addr), 'local') FROM pg_stat_activity "
                               "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                               "AND backend_type = 'client backend' ORDER BY pid"))) {
            while (q.next())
                outras << QStringLiteral("%1 em %2 (%3, processo %4)")
                              .arg(q.value(1).toString(), q.value(3).toString(),
                                   q.value(2).toString(), q.value(0).toString());
        } else {
            erro = q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    if (!erro.isEmpty())
        throw ErroBanco(QStringLiteral("pg_stat_activity: %1").arg(erro));
    return outras;
}

void restauraCopiaServidor(const QString& copia, const ServidorBanco& servidor) {
    if (!QFileInfo(copia).isFile())
        throw falha(QStringLiteral("A cópia escolhida não foi encontrada."),
                    QStringLiteral("A cópia %1 não existe.").arg(copia));
    const auto marca = leMarca(copia);
    if (!marca)
        throw falha(QStringLiteral("O arquivo escolhido não é uma cópia do banco de dados feita "
                                   "pelo Ravelo; a restauração foi recusada e ") +
                        kServidorIntacto,
                    QStringLiteral("%1 não tem a marca das cópias.").arg(copia));
    if (marca->tipo != TipoCopia::Postgresql)
        throw falha(QStringLiteral("A cópia escolhida é de um banco de dados em arquivo (SQLite), "
                                   "mas este computador usa o banco de dados do servidor "
                                   "PostgreSQL; a restauração foi recusada e ") +
                        kServidorIntacto,
                    QStringLiteral("%1 não tem a marca de cópia de servidor.").arg(copia));

    // The whole copy is read once before the server is touched: a damaged one
    // is refused here, not half-way through the restore.
    const QString danificada = QStringLiteral("A cópia escolhida está danificada e não pode ser "
                                              "restaurada; ") +
                               kServidorIntacto;
    QByteArray comeco;
    try {
        expandeEm(copia, [&comeco](const char* dados, size_t n) {
            if (comeco.size() < kInicioArquivoPg.size())
                comeco.append(dados, qMin(qsizetype(n), kInicioArquivoPg.size() - comeco.size()));
        });
    } catch (const Erro& e) {
        throw falha(danificada, e.mensagem());
    }
    if (comeco != kInicioArquivoPg)
        throw falha(danificada, QStringLiteral("%1 não contém uma cópia do pg_dump.").arg(copia));

    // Another session would see its tables vanish under it (or hold the
    // restore's locks until it ends). A session that connects between this
    // check and pg_restore is not caught: restoring is a task for closed hours.
    QStringList outras;
    try {
        // A session just closed may still be listed for a moment: a short wait
        // for it to end before calling the database busy.
        for (int tentativa = 0;; ++tentativa) {
            outras = outrasConexoes(servidor);
            if (outras.isEmpty() || tentativa == 10)
                break;
            QThread::msleep(200);
        }
    } catch (const Erro& e) {
        throw falha(QStringLiteral("Não foi possível conectar ao servidor PostgreSQL; a "
                                   "restauração não foi feita e ") +
                        kServidorIntacto,
                    e.mensagem());
    }
    if (!outras.isEmpty())
        throw falha(QStringLiteral("O banco de dados do servidor está em uso (%1 outra(s) "
                                   "conexão(ões)). Feche o Ravelo em todos os computadores e "
                                   "tente de novo; nada foi alterado.")
                        .arg(outras.size()),
                    outras.join(QStringLiteral("; ")));

    QProcess pgRestore;
    prepara(pgRestore, QStringLiteral("pg_restore"),
            {QStringLiteral("--clean"), QStringLiteral("--if-exists"),
             QStringLiteral("--single-transaction"), QStringLiteral("--no-owner")},
            servidor);
    pgRestore.setStandardOutputFile(QProcess::nullDevice());
    inicia(pgRestore);
    // Fed as it is expanded; the single transaction undoes everything when
    // the feed stops short or the server refuses a statement.
    QString interrompida;
    try {
        expandeEm(copia, [&pgRestore](const char* dados, size_t n) {
            if (pgRestore.write(dados, qint64(n)) != qint64(n))
                throw Erro(pgRestore.errorString());
            while (pgRestore.bytesToWrite() > kBloco)
                if (!pgRestore.waitForBytesWritten(-1))
                    throw Erro(pgRestore.errorString());
        });
        while (pgRestore.bytesToWrite() > 0)
            if (!pgRestore.waitForBytesWritten(-1))
                throw Erro(pgRestore.errorString());
    } catch (const Erro& e) {
        interrompida = e.mensagem();
    }
    // Ended before its input closes, so that a feed cut short is never taken
    // for the whole archive: the server rolls the transaction back.
    if (!interrompida.isEmpty() && pgRestore.state() != QProcess::NotRunning)
        pgRestore.kill();
    pgRestore.closeWriteChannel();
    pgRestore.waitForFinished(-1);
    if (!terminouBem(pgRestore))
        throw falha(QStringLiteral("O servidor PostgreSQL recusou a restauração da cópia; ") +
                        kServidorIntacto,
                    (relato(pgRestore) + QLatin1Char(' ') + interrompida).trimmed());
}

} // namespace backupravelo
