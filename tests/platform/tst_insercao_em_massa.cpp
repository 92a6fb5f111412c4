#include "Principal.h"

#include "Erro.h"
#include "db/Catalogo.h"
#include "db/Connection.h"
#include "db/InsercaoEmMassa.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace {

const QString kConexao = QStringLiteral("MASSA");

// Rows "key|number|text" in key order, or the engine's error.
QStringList linhas(const QString& tabela) {
    QSqlQuery q(db::Connection::database(kConexao));
    if (!q.exec(QStringLiteral("SELECT IdRegistro, N, T FROM %1 ORDER BY IdRegistro").arg(tabela)))
        return {q.lastError().text()};
    QStringList r;
    while (q.next())
        r << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join(
            QLatin1Char('|'));
    return r;
}

// Origins are line numbers ten apart, so a range of origins cannot be taken
// for a range of row positions.
int origem(int i) {
    return 10 * (i + 1);
}

} // namespace

class TesteInsercaoEmMassa : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        db::Connection::openAlias(kConexao, m_dir->path(), {});
    }
    void cleanup() {
        db::Connection::closeAlias(kConexao);
        m_dir.reset();
    }

    // Full batches, a short last one, texts with accents and quotes: every
    // row lands once, in order, with its key and values as given.
    void gravaTodasAsLinhasEmOrdem_data() {
        QTest::addColumn<int>("quantas");
        QTest::newRow("uma") << 1;
        QTest::newRow("um lote exato") << 100;
        QTest::newRow("lotes e sobra") << 250;
    }
    void gravaTodasAsLinhasEmOrdem() {
        QFETCH(int, quantas);
        QStringList esperadas;
        db::Connection::transaction(kConexao, [&] {
            const auto insercao = db::InsercaoEmMassa::criaTabela(
                kConexao, QStringLiteral("Massa"),
                {{QStringLiteral("N"), QStringLiteral("INTEGER NOT NULL")},
                 {QStringLiteral("T"), QStringLiteral("VARCHAR(60)")}});
            for (int i = 0; i < quantas; ++i) {
                const QString texto = QStringLiteral("SÃO \"JOSÉ\" '%1'").arg(i);
                const qint64 numero = 10000000000LL + i;
                insercao->insere(origem(i), numero, texto.toUtf8());
                esperadas << QStringLiteral("%1|%2|%3").arg(i + 1).arg(numero).arg(texto);
            }
            insercao->conclui();
        });
        QCOMPARE(linhas(QStringLiteral("Massa")), esperadas);
        // The table carries the hidden identity key before the given columns.
        QStringList colunas;
        for (const db::Dialeto::Column& c :
             db::Catalogo::of(kConexao).tableColumns(QStringLiteral("Massa")))
            colunas << c.name + QLatin1Char(' ') + c.declaration;
        QCOMPARE(colunas, (QStringList{"IdRegistro INTEGER", "N INTEGER", "T VARCHAR(60)"}));
    }

    // A row the table refuses fails its whole batch: the error names the
    // origins of that batch's first and last rows, and the transaction leaves
    // nothing behind.
    void loteRecusadoDizSuasOrigens_data() {
        QTest::addColumn<int>("quantas");
        QTest::addColumn<int>("repetida"); // position of the row repeating the one before
        QTest::addColumn<int>("primeira");
        QTest::addColumn<int>("ultima");
        QTest::newRow("no primeiro lote") << 250 << 5 << origem(0) << origem(99);
        QTest::newRow("no segundo lote") << 250 << 100 << origem(100) << origem(199);
        QTest::newRow("na sobra, ao concluir") << 250 << 249 << origem(200) << origem(249);
    }
    void loteRecusadoDizSuasOrigens() {
        QFETCH(int, quantas);
        QFETCH(int, repetida);
        QFETCH(int, primeira);
        QFETCH(int, ultima);
        std::unique_ptr<db::InsercaoEmMassa> insercao;
        try {
            db::Connection::transaction(kConexao, [&] {
                insercao = db::InsercaoEmMassa::criaTabela(
                    kConexao, QStringLiteral("Massa"),
                    {{QStringLiteral("N"), QStringLiteral("INTEGER NOT NULL UNIQUE")},
                     {QStringLiteral("T"), QStringLiteral("TEXT")}});
                for (int i = 0; i < quantas; ++i)
                    insercao->insere(origem(i), qint64(i == repetida ? i - 1 : i), QByteArray("x"));
                insercao->conclui();
            });
            QFAIL("a repeated value was stored");
        } catch (const ErroBanco& e) {
            QCOMPARE(e.causa(), ErroBanco::Causa::Outra);
        }
        QCOMPARE(insercao->loteQueFalhou(), qMakePair(primeira, ultima));
        insercao.reset();
        QVERIFY(!db::Connection::tableExists(kConexao, QStringLiteral("Massa")));
    }

    // A row with too few or too many values is refused before it is kept.
    void linhaComQuantidadeErrada() {
        db::Connection::transaction(kConexao, [&] {
            const auto insercao =
                db::InsercaoEmMassa::criaTabela(kConexao, QStringLiteral("Massa"),
                                                {{QStringLiteral("N"), QStringLiteral("INTEGER")},
                                                 {QStringLiteral("T"), QStringLiteral("TEXT")}});
            QVERIFY_THROWS_EXCEPTION(ErroBanco, insercao->insere(7, qint64(1)));
            QVERIFY_THROWS_EXCEPTION(
                ErroBanco, insercao->insere(8, qint64(1), QByteArray("a"), QByteArray("b")));
            insercao->insere(9, qint64(2), QByteArray("c"));
            insercao->conclui();
        });
        QCOMPARE(linhas(QStringLiteral("Massa")), QStringList{"1|2|c"});
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

RAVELO_TEST_MAIN(TesteInsercaoEmMassa)
#include "tst_insercao_em_massa.moc"
