/*
 * Compares two ways of reading a query: executaLendoLinhas, which hands rows to a callback, and a
 * plain QSqlQuery, taken as the reference. Tests that read the database open it through Ambiente,
 * then fill a three-row table with ordinary, empty and NULL values. A chooser gets the column
 * names and returns the indexes wanted, after which the row callback gets the key and the values.
 * Further tests cover nested reading, an exception thrown from a row, error messages, and rows
 * built by hand that share one page of cells.
 */
#include "Ambiente.h"
#include "Principal.h"

#include "Erro.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Execucao.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

using db::Comando;
using db::Vinculos;

Q_DECLARE_METATYPE(Vinculos)

namespace {

void executaSql(const QString& sql, const Vinculos& vinculos = {}) {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    db::executa(q, sql, vinculos);
}

// A table with a value of every kind the engine stores.
void criaTabela() {
    executaSql(QStringLiteral("CREATE TABLE Leitura (Id INTEGER PRIMARY KEY, Inteiro INTEGER, "
                              "Real REAL, Texto VARCHAR(40), Bytes BLOB, Data DATE)"));
    const QString insere = QStringLiteral(
        "INSERT INTO Leitura (Id, Inteiro, Real, Texto, Bytes, Data) VALUES (?, ?, ?, ?, ?, ?)");
    // An entry with an empty name binds by position, in the order of the question marks. The
    // integer is 2^53 + 1, which a double would round to 9007199254740992, so a detour through
    // floating point would show. The blob holds a zero byte, hence its explicit length of 3.
    executaSql(insere, {{{}, 1},
                        {{}, qint64(9'007'199'254'740'993)},
                        {{}, 1234.5},
                        {{}, QStringLiteral("Decorações João & Cia")},
                        {{}, QByteArray("\x00\xff\x01", 3)},
                        {{}, QStringLiteral("2026-12-18")}});
    // Zero, empty text and empty bytes sit here beside a NULL date, and row 3 is NULL in all but
    // its key, so that empty and NULL can be told apart.
    executaSql(
        insere,
        {{{}, 2}, {{}, 0}, {{}, -0.25}, {{}, QString("")}, {{}, QByteArray("")}, {{}, QVariant()}});
    executaSql(insere, {{{}, 3},
                        {{}, QVariant()},
                        {{}, QVariant()},
                        {{}, QVariant()},
                        {{}, QVariant()},
                        {{}, QVariant()}});
}

struct Lido {
    QStringList nomes;
    QVector<QVector<QVariant>> linhas;
};

// Every column, as executaLendoLinhas hands them.
Lido pelaLeitura(const Comando& c) {
    Lido lido;
    db::executaLendoLinhas(
        kAliasRavelo, c,
        [&](const QStringList& nomes) {
            lido.nomes = nomes;
            db::EscolhaColunas todas;
            for (int i = 0; i < nomes.size(); ++i)
                todas.colunas << i;
            return todas;
        },
        [&](qint64, db::ValoresLinha& v) { lido.linhas << v.toVector(); });
    return lido;
}

// Every column, as Qt's driver gives them.
Lido peloQt(const Comando& c) {
    Lido lido;
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    db::executa(q, c);
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        lido.nomes << rec.fieldName(i);
    while (q.next()) {
        QVector<QVariant> linha;
        for (int i = 0; i < rec.count(); ++i)
            linha << q.value(i);
        lido.linhas << linha;
    }
    return lido;
}

// Type, nullness (a NULL text is a null string, an empty one is not) and value.
QString descreve(const QVariant& v) {
    // In Qt 6 a QVariant holding a null QString is not null itself, so the text is asked too. A
    // null text gives "QString(nulo):", an empty one "QString:", and the bytes of row 1
    // "QByteArray:00ff01".
    const bool nulo = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull());
    return QStringLiteral("%1%2:%3").arg(
        QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "invalido"),
        nulo ? QStringLiteral("(nulo)") : QString(),
        v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                            : v.toString());
}

} // namespace

// Rows read straight from the engine are those Qt's driver gives, value by
// value and type by type, with the values bound the same way; a reading that
// stops half-way leaves nothing open.
class TesteLeituraLinhas : public QObject {
    Q_OBJECT
private slots:
    void init() { RAVELO_SO_SQLITE(); }

    // The last column is the row count expected from the contents of criaTabela; without it, two
    // readings that both found nothing would agree.
    void comoODriver_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Vinculos>("vinculos");
        QTest::addColumn<int>("linhas");
        const auto linha = [](const char* nome, const char* sql, Vinculos v, int n) {
            QTest::newRow(nome) << QString::fromUtf8(sql) << v << n;
        };
        linha("tudo", "SELECT * FROM Leitura ORDER BY Id", {}, 3);
        linha("nomes com aspas e tabela",
              "SELECT l.Texto, \"Real\" AS \"Valor\", l.Id FROM "
              "Leitura l ORDER BY l.Id",
              {}, 3);
        // One value fills both uses of :Par0. Id 1 matches and no Inteiro is 1, so one row comes
        // back.
        linha("nome repetido", "SELECT * FROM Leitura WHERE Id = :Par0 OR Inteiro = :Par0",
              {{QStringLiteral(":Par0"), 1}}, 1);
        // LIKE ignores case for ASCII letters in SQLite, so the j finds the J of João; the ã is
        // the same in both.
        linha("posicionais", "SELECT * FROM Leitura WHERE Id > ? AND Texto LIKE ?",
              {{{}, 0}, {{}, QStringLiteral("%joão%")}}, 1);
        // A null QString must bind as NULL, which IS matches in row 3; the empty one below must
        // find row 2 alone.
        linha("texto nulo é NULL", "SELECT * FROM Leitura WHERE Texto IS ?", {{{}, QString()}}, 1);
        linha("texto vazio não é NULL", "SELECT * FROM Leitura WHERE Texto = ?",
              {{{}, QString("")}}, 1);
        linha("verdadeiro e inteiro grande",
              "SELECT * FROM Leitura WHERE Id = ? OR Inteiro = ? ORDER BY Id",
              {{{}, true}, {{}, qint64(9'007'199'254'740'993)}}, 1);
        linha("bytes", "SELECT * FROM Leitura WHERE Bytes = ?",
              {{{}, QByteArray("\x00\xff\x01", 3)}}, 1);
        linha("real", "SELECT * FROM Leitura WHERE Real < ?", {{{}, 0.0}}, 1);
        linha("data ligada pelo driver", "SELECT * FROM Leitura WHERE Data = ?",
              {{{}, QDate(2026, 12, 18)}}, 1);
        linha("expressões", "SELECT COUNT(*), MAX(Real), NULL, 'é' || Texto FROM Leitura", {}, 1);
    }
    void comoODriver() {
        QFETCH(QString, sql);
        QFETCH(Vinculos, vinculos);
        QFETCH(int, linhas);
        Ambiente amb;
        amb.abreMD();
        criaTabela();
        for (int vez = 0; vez < 2; ++vez) { // the second run reuses the kept statement
            const Lido lido = pelaLeitura({sql, vinculos});
            const Lido esperado = peloQt({sql, vinculos});
            QCOMPARE(lido.nomes, esperado.nomes);
            QCOMPARE(lido.linhas.size(), linhas);
            QCOMPARE(lido.linhas.size(), esperado.linhas.size());
            for (int l = 0; l < lido.linhas.size(); ++l)
                for (int c = 0; c < lido.nomes.size(); ++c)
                    QCOMPARE(descreve(lido.linhas[l][c]), descreve(esperado.linhas[l][c]));
        }
    }

    // The chooser can name a key column and pick the others in its own order. An index of -1 keeps
    // its slot but yields an invalid value, so each row still has three values and the ones after
    // it do not shift.
    void soAsColunasEscolhidasEAChave() {
        Ambiente amb;
        amb.abreMD();
        criaTabela();
        QVector<qint64> chaves;
        QVector<QVector<QVariant>> linhas;
        db::executaLendoLinhas(
            kAliasRavelo, {QStringLiteral("SELECT * FROM Leitura ORDER BY Id DESC"), {}},
            [](const QStringList& nomes) {
                return db::EscolhaColunas{int(nomes.indexOf(QStringLiteral("Id"))),
                                          {int(nomes.indexOf(QStringLiteral("Texto"))), -1,
                                           int(nomes.indexOf(QStringLiteral("Inteiro")))}};
            },
            [&](qint64 chave, db::ValoresLinha& v) {
                chaves << chave;
                linhas << v.toVector();
            });
        QCOMPARE(chaves, (QVector<qint64>{3, 2, 1}));
        QCOMPARE(linhas.size(), 3);
        QCOMPARE(linhas[0].size(), 3);
        QVERIFY(linhas[0][0].toString().isNull());
        QVERIFY(!linhas[0][1].isValid());
        QVERIFY(!linhas[1][0].toString().isNull());
        QVERIFY(linhas[1][0].toString().isEmpty());
        QCOMPARE(linhas[2][0].toString(), QStringLiteral("Decorações João & Cia"));
        QCOMPARE(linhas[2][2].toLongLong(), qint64(9'007'199'254'740'993));
    }

    // Rows sharing one page of cells: a row converted in one copy stays as it
    // was read in another, a reference handed out survives reading the rest
    // of the row, and a row outlives the page's other rows.
    void copiasDaLinha() {
        auto celulas = std::make_shared<db::CelulasLidas>();
        // The length is in UTF-8 bytes, not characters: 7 here, since é takes two.
        celulas->texto("Mesa é", qsizetype(qstrlen("Mesa é")));
        celulas->inteiro(7);
        celulas->texto("", 0);
        celulas->blob("", 0);
        celulas->real(2.5);
        celulas->nulo();
        celulas->ausente();
        // The seven cells split into two rows by start and count: v takes cells 0 to 3, outra
        // cells 4 to 6.
        auto outra = std::make_unique<db::ValoresLinha>(celulas, 4, 3);
        const db::ValoresLinha v(celulas, 0, 4);
        // From here on the rows themselves must keep the page alive.
        celulas.reset();
        const db::ValoresLinha copia = v;
        // This reference is held across the reads of v[2] and v[3], which must not move or
        // overwrite it. The copy above was made before any cell of v was read.
        const QVariant& primeiro = v[0];
        QCOMPARE(v[2].toString(), QString(QLatin1String("")));
        QVERIFY(!v[2].toString().isNull());
        QCOMPARE(v[3].typeId(), QMetaType::QByteArray);
        // An empty blob keeps its byte array type but comes back null, unlike the empty text
        // above.
        QVERIFY(v[3].toByteArray().isNull());
        QCOMPARE(primeiro.toString(), QStringLiteral("Mesa é"));
        QCOMPARE(copia.toVector(), v.toVector());
        QCOMPARE(copia.value(1).toLongLong(), 7);
        // Index 4 is past this row's four values, so it must give an invalid value and not 2.5,
        // the next cell of the page.
        QVERIFY(!copia.value(4).isValid());

        const db::ValoresLinha resto = *outra;
        outra.reset();
        QCOMPARE(resto.size(), 3);
        QCOMPARE(resto[0].toDouble(), 2.5);
        QCOMPARE(resto[1].typeId(), QMetaType::QString);
        QVERIFY(resto[1].toString().isNull());
        QVERIFY(!resto[2].isValid());
    }

    // The same statement read again from inside its own reading.
    void dentroDeSiMesmo() {
        Ambiente amb;
        amb.abreMD();
        criaTabela();
        // Each outer row starts a full inner reading of the same SQL with the same value. If the
        // inner one moved the outer one's position, the nine pairs of 3 by 3 would not come out.
        const Comando c{QStringLiteral("SELECT Id FROM Leitura WHERE Id >= ? ORDER BY Id"),
                        {{{}, 1}}};
        QStringList pares;
        db::executaLendoLinhas(
            kAliasRavelo, c,
            [](const QStringList&) {
                return db::EscolhaColunas{-1, {0}};
            },
            [&](qint64, db::ValoresLinha& fora) {
                db::executaLendoLinhas(
                    kAliasRavelo, c,
                    [](const QStringList&) {
                        return db::EscolhaColunas{-1, {0}};
                    },
                    [&](qint64, db::ValoresLinha& dentro) {
                        pares << QStringLiteral("%1%2").arg(fora[0].toInt()).arg(dentro[0].toInt());
                    });
            });
        QCOMPARE(pares.join(QLatin1Char(' ')), QStringLiteral("11 12 13 21 22 23 31 32 33"));
    }

    // A reading stopped by an error must not keep the connection's old view
    // of the file: rows written since by another connection are seen.
    void paradaNoMeioNaoPrendeOArquivo() {
        Ambiente amb;
        amb.abreMD();
        criaTabela();
        const Comando c{QStringLiteral("SELECT Id FROM Leitura ORDER BY Id"), {}};
        const auto escolhe = [](const QStringList&) { return db::EscolhaColunas{-1, {0}}; };
        QVERIFY_THROWS_EXCEPTION(
            ErroBanco,
            db::executaLendoLinhas(kAliasRavelo, c, escolhe, [](qint64, db::ValoresLinha&) {
                throw ErroBanco(QStringLiteral("parou"));
            }));
        {
            // The connection object and the query must both be gone before removeDatabase, which
            // is why they live in this block. The insert goes to the same file, outside any
            // transaction, so it is committed at once.
            QSqlDatabase outra =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outra"));
            outra.setDatabaseName(db::Connection::databaseFile(amb.pastaBanco()));
            QVERIFY(outra.open());
            QSqlQuery q(outra);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Leitura (Id) VALUES (4)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("outra"));
        int n = 0;
        // The same SQL runs again after the failure: three rows from criaTabela plus the new one
        // make 4.
        db::executaLendoLinhas(kAliasRavelo, c, escolhe, [&](qint64, db::ValoresLinha&) { ++n; });
        QCOMPARE(n, 4);
    }

    // Both failures must reach the caller as ErroBanco. For a column the table lacks, the message
    // repeats the SQL; for a bound name with no place in the statement, it gives that name. QFAIL
    // covers the case where no exception comes.
    void comandoErradoDizOComando() {
        Ambiente amb;
        amb.abreMD();
        criaTabela();
        try {
            pelaLeitura({QStringLiteral("SELECT Nada FROM Leitura"), {}});
            QFAIL("o comando errado foi aceito");
        } catch (const ErroBanco& e) {
            QVERIFY2(e.mensagem().contains(QStringLiteral("Comando SQL: SELECT Nada FROM Leitura")),
                     qPrintable(e.mensagem()));
        }
        try {
            pelaLeitura({QStringLiteral("SELECT * FROM Leitura WHERE Id = :a"),
                         {{QStringLiteral(":b"), 1}}});
            QFAIL("o valor sem lugar foi aceito");
        } catch (const ErroBanco& e) {
            QVERIFY2(e.mensagem().contains(QStringLiteral(":b")), qPrintable(e.mensagem()));
        }
    }
};

RAVELO_TEST_MAIN(TesteLeituraLinhas)
#include "tst_leitura_linhas.moc"
