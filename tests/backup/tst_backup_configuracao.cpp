/*
 * Checks that backup settings survive a save and a read through the ConfigBackup table, with no
 * window involved. Each test builds its own Ambiente and opens MD before touching
 * MD->TbConfigBackup, since the table is reached through MD. Settings are saved through that table
 * and read back through a second db::Table on the same name, and both sides are flattened to text
 * for comparison. One test runs a table of saved and expected pairs, then overwrites the row; the
 * other makes a save fail and looks for leftovers.
 */
#include "Ambiente.h"
#include "Principal.h"

#include "Erro.h"
#include "backup/ConfiguracaoBackup.h"
#include "data/MD.h"
#include "data/SenhaProtegida.h"
#include "db/Table.h"

#include <QTest>

// Lets QTest carry the struct in addColumn and QFETCH, which pass values through QVariant.
Q_DECLARE_METATYPE(ConfiguracaoBackup)

namespace {

ConfiguracaoBackup configuracao(const QString& salvarHost, const QString& maquina,
                                const QString& frequencia, const QString& hora,
                                const QString& usuario = {}, const QString& senha = {},
                                const QString& host = {}, const QString& diretorio = {}) {
    // Filled by position: all eight values are strings, so a changed member order in the struct
    // would still compile and silently swap settings.
    return {salvarHost, maquina, frequencia, hora, usuario, senha, host, diretorio};
}

// One string per struct lets QCOMPARE print every field on a mismatch, for example
// "NENHUM|CAIXA|DIARIA|08:30||||" when the host part is empty.
QString mostra(const ConfiguracaoBackup& c) {
    return QStringList{c.salvarHost,  c.maquina,   c.frequencia, c.hora,
                       c.usuarioHost, c.senhaHost, c.host,       c.diretorioHost}
        .join(QLatin1Char('|'));
}

int linhas() {
    db::Table t(nullptr, QStringLiteral("ConfigBackup"));
    t.open();
    return t.recordCount();
}

} // namespace

// The backup window's settings without the window: what is stored from them
// and what comes back, through the table of a real database.
class TesteConfiguracaoBackup : public QObject {
    Q_OBJECT
private slots:
    void idaEVolta_data() {
        QTest::addColumn<ConfiguracaoBackup>("gravada");
        QTest::addColumn<ConfiguracaoBackup>("lida");
        const QString proprio = QStringLiteral("PRÓPRIO");
        QTest::newRow("host proprio") << configuracao(proprio, "CAIXA", "DIARIA", "08:30", "ana",
                                                      "s3nh@ Ç", "ftp.exemplo", "/copias")
                                      << configuracao(proprio, "CAIXA", "DIARIA", "08:30", "ana",
                                                      "s3nh@ Ç", "ftp.exemplo", "/copias");
        // Only the first three values change case; user, password, host and directory are expected
        // back exactly as typed.
        QTest::newRow("minusculas viram maiusculas; proprio minusculo guarda o host")
            << configuracao("próprio", "caixa", "semanal", "23:05", "ana", "x", "h", "d")
            << configuracao(proprio, "CAIXA", "SEMANAL", "23:05", "ana", "x", "h", "d");
        // The expected side leaves out the last four arguments, so they default to empty and the
        // host data given must be gone.
        QTest::newRow("nenhum descarta o host")
            << configuracao("NENHUM", "ESCRITORIO", "DIARIA", "12:00", "ana", "x", "h", "d")
            << configuracao("NENHUM", "ESCRITORIO", "DIARIA", "12:00");
        QTest::newRow("sem hora") << configuracao("NENHUM", "CAIXA", "DIARIA", "")
                                  << configuracao("NENHUM", "CAIXA", "DIARIA", "");
        QTest::newRow("tudo vazio") << configuracao("", "", "", "") << configuracao("", "", "", "");
    }
    void idaEVolta() {
        QFETCH(ConfiguracaoBackup, gravada);
        QFETCH(ConfiguracaoBackup, lida);
        Ambiente amb;
        amb.abreMD();
        db::Table& t = MD->TbConfigBackup;
        t.open();
        // An empty table reads as empty settings; the first save makes its row.
        QCOMPARE(mostra(leConfiguracaoBackup(t)), mostra(configuracao("", "", "", "")));
        gravaConfiguracaoBackup(t, gravada);
        QCOMPARE(linhas(), 1);

        // Read back from the file, not from the row just written.
        db::Table outra(nullptr, QStringLiteral("ConfigBackup"));
        outra.open();
        QCOMPARE(mostra(leConfiguracaoBackup(outra)), mostra(lida));
        // The password never lies in clear in the table; without a host, none at all.
        const QString senha = outra.fieldByName(QStringLiteral("SenhaHost")).asString();
        // Compares two booleans, so it holds both ways: a kept password must be in protected form,
        // and a discarded one must not be.
        QCOMPARE(senhaprotegida::protegida(senha), !lida.senhaHost.isEmpty());
        QCOMPARE(senha.isEmpty(), lida.senhaHost.isEmpty());
        // An empty time must be stored as null, not as some default hour.
        QCOMPARE(outra.fieldByName(QStringLiteral("HoraBackup")).isNull(), lida.hora.isEmpty());

        // Saving again changes the one row.
        gravaConfiguracaoBackup(t, configuracao("NENHUM", "OUTRA", "MENSAL", "07:00"));
        QCOMPARE(linhas(), 1);
        // This table was opened before the second save, so it has to be refreshed before the new
        // values are compared.
        outra.refresh();
        QCOMPARE(mostra(leConfiguracaoBackup(outra)),
                 mostra(configuracao("NENHUM", "OUTRA", "MENSAL", "07:00")));
    }

    // A time the field refuses stores nothing and leaves the row as it was.
    void horaRecusadaNaoGravaNada() {
        Ambiente amb;
        amb.abreMD();
        db::Table& t = MD->TbConfigBackup;
        t.open();
        const ConfiguracaoBackup antes = configuracao("NENHUM", "CAIXA", "DIARIA", "08:30");
        gravaConfiguracaoBackup(t, antes);
        QVERIFY_THROWS_EXCEPTION(
            Erro, gravaConfiguracaoBackup(t, configuracao("NENHUM", "OUTRA", "MENSAL", "99:99")));
        // The failed save must also end the edit it began, or the table would stay in edit state
        // for its next user.
        QCOMPARE(t.state(), db::DataSet::State::Browse);
        db::Table outra(nullptr, QStringLiteral("ConfigBackup"));
        outra.open();
        QCOMPARE(mostra(leConfiguracaoBackup(outra)), mostra(antes));
        // The table that failed is read too, so "OUTRA" and "MENSAL" must not linger in its
        // current row.
        QCOMPARE(mostra(leConfiguracaoBackup(t)), mostra(antes));
    }
};

RAVELO_TEST_MAIN(TesteConfiguracaoBackup)
#include "tst_backup_configuracao.moc"
