/*
 * Gives each test its own settings, folders and permanent database, on SQLite or on the PostgreSQL
 * test server, and can make that database refuse chosen rows. The constructor only writes settings
 * and, for a server run, creates the database; abreMD then opens the data module on them.
 * criaFalha installs triggers through the open connection and records them in a process-wide list,
 * which removeFalhas uses to drop them.
 */
#include "Ambiente.h"

#include "BancoPostgresqlTeste.h"

#include "data/Configuracao.h"
#include "data/MD.h"
#include "db/Connection.h"

// The settings file is chosen first because define writes to whichever file is current.
Ambiente::Ambiente() {
    configuracao::usaArquivo(arquivoConfiguracao());
    define(QStringLiteral("Dados/Raiz"), raiz());
    define(QStringLiteral("Dados/RAVELO"), pastaBanco());
    define(QStringLiteral("Download/Base"), QStringLiteral("http://127.0.0.1:9"));
    // Passwords under a key file of this folder, never the desktop's secret store.
    define(QStringLiteral("Senhas/Cofre"), QStringLiteral("arquivo"));
    if (noServidor()) {
        if (servidorPostgresqlTeste().isEmpty())
            qFatal("RAVELO_TESTE_MOTOR=postgresql pede RAVELO_TESTE_POSTGRESQL "
                   "(scripts/servidor-teste-postgresql.sh -- ...)");
        m_servidor = std::make_unique<BancoPostgresqlTeste>();
        define(QStringLiteral("Dados/Servidor"), m_servidor->conexao());
    }
}

namespace {

// Goes by the driver of the connection in use, since the two engines need different trigger
// syntax.
bool ehServidor() {
    return db::Connection::database(kAliasRavelo).driverName() == u"QPSQL";
}

// The refusals made by criaFalha: name and table.
QList<QPair<QString, QString>>& falhas() {
    static QList<QPair<QString, QString>> todas;
    return todas;
}

} // namespace

// PostgreSQL wants the table in DROP TRIGGER, and the trigger dropped before the function it
// depends on. The list outlives an Ambiente, so call this while the database holding the triggers
// is still open.
void Ambiente::removeFalhas() {
    QString script;
    for (const auto& [nome, tabela] : falhas())
        script +=
            ehServidor()
                ? QStringLiteral("DROP TRIGGER %1 ON %2; DROP FUNCTION %1();").arg(nome, tabela)
                : QStringLiteral("DROP TRIGGER %1;").arg(nome);
    falhas().clear();
    if (!script.isEmpty())
        db::Connection::execScript(kAliasRavelo, script);
}

void Ambiente::criaFalha(const QString& tabela, const QString& momento, const QString& condicao,
                         const QString& mensagem) {
    static int contador = 0;
    // The counter never restarts, so names stay unique in the process: falha_1, falha_2.
    const QString nome = QStringLiteral("falha_%1").arg(++contador);
    falhas().append({nome, tabela});
    const QString texto = QString(mensagem).replace(u'\'', QStringLiteral("''"));
    QString script;
    if (ehServidor()) {
        // In a DELETE trigger NEW is null, and a BEFORE trigger returning null silently skips the
        // row, so OLD is returned to let unmatched rows go.
        const QString linha = momento == u"DELETE" ? QStringLiteral("OLD") : QStringLiteral("NEW");
        script = QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                "BEGIN IF %2 THEN RAISE EXCEPTION '%3'; END IF; RETURN %4; END "
                                "$$; CREATE TRIGGER %1 BEFORE %5 ON %6 FOR EACH ROW EXECUTE "
                                "FUNCTION %1();")
                     .arg(nome, condicao.isEmpty() ? QStringLiteral("TRUE") : condicao, texto,
                          linha, momento, tabela);
    } else {
        script =
            QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, "
                           "'%5'); END;")
                .arg(nome, momento, tabela,
                     condicao.isEmpty() ? QString() : QStringLiteral("WHEN ") + condicao, texto);
    }
    db::Connection::execScript(kAliasRavelo, script);
}

bool Ambiente::noServidor() {
    return qEnvironmentVariable("RAVELO_TESTE_MOTOR") == u"postgresql";
}

Ambiente::~Ambiente() {
    fechaMD();
    m_servidor.reset(); // its database is dropped once nothing uses it
    configuracao::usaArquivo({});
}

QString Ambiente::raiz() const {
    return m_dir.path() + QStringLiteral("/Ravelo");
}

QString Ambiente::pastaBanco() const {
    return m_dir.path() + QStringLiteral("/Banco");
}

QString Ambiente::arquivoConfiguracao() const {
    return m_dir.path() + QStringLiteral("/Ravelo.ini");
}

void Ambiente::define(const QString& chave, const QString& valor) {
    configuracao::grava(chave, valor);
}

TMD* Ambiente::abreMD() {
    if (!m_md)
        m_md = std::make_unique<TMD>();
    return m_md.get();
}

void Ambiente::fechaMD() {
    // The data module goes before its connection. Files and server database remain, so abreMD can
    // reopen the same data.
    m_md.reset();
    db::Connection::closeAlias(kAliasRavelo);
}
