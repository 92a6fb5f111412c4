#include "Ambiente.h"
#include "Principal.h"
#include "RoteiroDialogos.h"

#include "Erro.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "ui/DataSetModel.h"

#include <QSqlQuery>
#include <memory>

using db::DataSet;
using db::Query;

namespace {

// 3000 clients: names and trade names repeat in blocks so that some patterns
// match densely, some rarely, some never; a few rows carry wildcards,
// lower-case and accented letters, empty and missing trade names.
void preencheClientes() {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    db::Connection::transaction(kAliasRavelo, [&] {
        q.prepare("INSERT INTO CadClientes (Nome, Fantasia) VALUES (?, ?)");
        const QStringList nomes = {"JOSE SILVA", "JOAO ROCHA", "MARIA DIAS",
                                   "ANA_LIMA",   "100% PAULO", "josé lima"};
        const QStringList fantasias = {"MOVEIS ROCHA", "ESTOFADOS DIAS", "CASA 100%",
                                       "DECORAÇÃO ZE", "mix moveis",     ""};
        for (int i = 0; i < 3000; ++i) {
            QString nome = nomes[i % nomes.size()] + QLatin1Char(' ') + QString::number(i);
            QVariant fantasia =
                fantasias[(i / 7) % fantasias.size()] + QLatin1Char(' ') + QString::number(i % 50);
            if (i == 1777)
                nome = QStringLiteral("ZULEICA RARA");
            if (i == 2500)
                fantasia = QStringLiteral("QZ UNICA");
            if (i % 97 == 0)
                fantasia = QVariant(); // no trade name
            q.addBindValue(nome);
            q.addBindValue(fantasia);
            if (!q.exec())
                throw ErroBanco("insert");
        }
    });
}

QStringList likeDireto(const QString& coluna, const QString& padrao) {
    QSqlQuery s(db::Connection::database(kAliasRavelo));
    s.prepare(QStringLiteral("SELECT Nome FROM CadClientes WHERE %1 LIKE ? ORDER BY IdRegistro")
                  .arg(coluna));
    s.addBindValue(padrao);
    if (!s.exec())
        throw ErroBanco("like");
    QStringList r;
    while (s.next())
        r << s.value(0).toString();
    return r;
}

QStringList adiante(DataSet& ds) {
    QStringList r;
    for (ds.first(); !ds.eof(); ds.next())
        r << ds.fieldByName("Nome").asString();
    return r;
}

QStringList atras(DataSet& ds) {
    QStringList r;
    for (ds.last(); !ds.bof(); ds.prior())
        r.prepend(ds.fieldByName("Nome").asString());
    return r;
}

void abre(Query& q, const QString& coluna, const QString& padrao) {
    q.close();
    q.setSql({QStringLiteral("SELECT * FROM CadClientes WHERE %1 Like :Par0").arg(coluna)});
    q.setPar0(padrao);
    q.open();
}

} // namespace

class TesteBuscaLike : public QObject {
    Q_OBJECT
private:
    // One filled database for the read-only comparisons.
    std::unique_ptr<Ambiente> m_comum;

private slots:
    void cleanup() {
        DataSet::setDenseThreshold(4096);
        DataSet::setFixedScanSlice(0);
    }

    // Every plan gives exactly the rows of a plain LIKE in the table's order,
    // forwards, backwards and through the grid model's pages.
    void planoIgualAoLike_data() {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<int>("limite"); // bound between the two prefix plans
        QTest::addColumn<QString>("plano");
        QTest::newRow("prefixo denso, pela tabela") << "Nome"
                                                    << "JO%" << 100 << "prefix by table";
        QTest::newRow("prefixo denso, pelo indice") << "Nome"
                                                    << "JO%" << 4096 << "prefix by index";
        QTest::newRow("prefixo raro") << "Nome"
                                      << "ZUL%" << 100 << "prefix by index";
        QTest::newRow("prefixo sem linhas") << "Nome"
                                            << "XYZ%" << 100 << "prefix by index";
        QTest::newRow("prefixo minusculo") << "Nome"
                                           << "jos%" << 100 << "prefix by table";
        QTest::newRow("prefixo com _ depois") << "Nome"
                                              << "AN__L%" << 100 << "prefix by table";
        QTest::newRow("prefixo com % no meio") << "Nome"
                                               << "J%LIMA%" << 100 << "prefix by table";
        QTest::newRow("% digitado casa %") << "Nome"
                                           << "100%%" << 100 << "prefix by table";
        QTest::newRow("acento nao dobra") << "Nome"
                                          << "JOSÉ%" << 100 << "prefix by index";
        QTest::newRow("contem por trigramas") << "Fantasia"
                                              << "%ROCHA 1%" << 100 << "trigrams";
        QTest::newRow("trigrama raro") << "Fantasia"
                                       << "%QZ UNI%" << 100 << "trigrams";
        QTest::newRow("minusculas por trigramas") << "Fantasia"
                                                  << "%moveis%" << 100 << "trigrams";
        QTest::newRow("_ entre trigramas") << "Fantasia"
                                           << "%EST_FADOS%" << 100 << "trigrams";
        QTest::newRow("% entre trechos") << "Fantasia"
                                         << "%CASA%100%" << 100 << "trigrams";
        QTest::newRow("acentuada") << "Fantasia"
                                   << "%ÇÃO%" << 100 << "trigrams";
        QTest::newRow("acento minusculo nao casa") << "Fantasia"
                                                   << "%ção%" << 100 << "trigrams";
        QTest::newRow("trigrama em nenhuma") << "Fantasia"
                                             << "%WWW%" << 100 << "trigrams";
        QTest::newRow("dois caracteres: varredura") << "Fantasia"
                                                    << "%QZ%" << 100 << "scan";
        QTest::newRow("denso curto: varredura") << "Fantasia"
                                                << "%ZE%" << 100 << "scan";
        QTest::newRow("so curinga") << "Fantasia"
                                    << "%" << 100 << "scan";
        QTest::newRow("prefixo sem indice de prefixo") << "Fantasia"
                                                       << "MOV%" << 100 << "trigrams";
    }
    void planoIgualAoLike() {
        QFETCH(QString, coluna);
        QFETCH(QString, padrao);
        QFETCH(int, limite);
        QFETCH(QString, plano);
        if (!m_comum) {
            m_comum = std::make_unique<Ambiente>();
            m_comum->abreMD();
            preencheClientes();
        }
        DataSet::setDenseThreshold(limite);
        const QStringList esperado = likeDireto(coluna, padrao);
        Query& q = MD->Query1;
        abre(q, coluna, padrao);
        QCOMPARE(q.planName(), plano);
        QCOMPARE(q.isEmpty(), esperado.isEmpty());
        QCOMPARE(adiante(q), esperado);
        QCOMPARE(atras(q), esperado);
        QCOMPARE(q.recordCount(), esperado.size());

        abre(q, coluna, padrao);
        DataSetModel modelo(&q, {{"Nome", "Nome"}});
        QTRY_VERIFY(!q.scanning());
        while (modelo.canFetchMore({}))
            modelo.fetchMore({});
        QStringList doModelo;
        for (int i = 0; i < modelo.rowCount(); ++i)
            doModelo << modelo.data(modelo.index(i, 0), Qt::DisplayRole).toString();
        QCOMPARE(doModelo, esperado);
        q.close();
    }
    void liberaComum() { m_comum.reset(); }

    // A contains search without a trigram scans in slices from the event loop:
    // the grid gets rows as they are found, and a new search drops the old scan.
    void varreduraEmFatias() {
        Ambiente amb;
        amb.abreMD();
        preencheClientes();
        DataSet::setFixedScanSlice(100);
        Query& q = MD->Query1;
        DataSetModel modelo(&q, {{"Nome", "Nome"}});
        int acrescimos = 0;
        connect(&q, &DataSet::rowsAppended, this, [&] { ++acrescimos; });
        abre(q, "Fantasia", "%QZ%");
        QVERIFY(q.scanning());
        QCOMPARE(modelo.rowCount(), 0);
        QVERIFY(!q.currentRow());
        QVERIFY(!modelo.canFetchMore({}));
        QTRY_VERIFY(!q.scanning());
        QVERIFY(acrescimos > 20); // 3000 keys in slices of 100
        QCOMPARE(modelo.rowCount(), 1);
        QCOMPARE(q.fieldByName("Nome").asString(), likeDireto("Fantasia", "%QZ%").value(0));

        // The next search replaces the running one; the old scan adds nothing.
        abre(q, "Fantasia", "%QZ%");
        QVERIFY(q.scanning());
        abre(q, "Nome", "ZUL%");
        QCOMPARE(q.planName(), QStringLiteral("prefix by index"));
        acrescimos = 0;
        QTest::qWait(50);
        QCOMPARE(acrescimos, 0);
        QCOMPARE(modelo.rowCount(), 1);
        QCOMPARE(q.fieldByName("Nome").asString(), QStringLiteral("ZULEICA RARA"));

        // A closed set stops its scan too.
        abre(q, "Fantasia", "%QZ%");
        q.close();
        QVERIFY(!q.scanning());
        QTest::qWait(20);
        QCOMPARE(modelo.rowCount(), 0);
    }

    // Asking for what a scan has not found yet reads on at once: the answers
    // are those of a set read whole.
    void perguntasDuranteAVarredura() {
        Ambiente amb;
        amb.abreMD();
        preencheClientes();
        DataSet::setFixedScanSlice(100);
        Query& q = MD->Query1;
        abre(q, "Fantasia", "%QZ%");
        QVERIFY(q.scanning());
        QVERIFY(!q.eof());
        QVERIFY(!q.scanning());
        QCOMPARE(q.fieldByName("Nome").asString(), likeDireto("Fantasia", "%QZ%").value(0));

        abre(q, "Fantasia", "%Q_%");
        QVERIFY(q.scanning());
        QVERIFY(!q.isEmpty());

        abre(q, "Fantasia", "%@@%");
        QVERIFY(q.scanning());
        QVERIFY(q.isEmpty());
        QVERIFY(q.eof());

        // Moving stops the scan; the rows come by ordinary pages.
        abre(q, "Fantasia", "%ZE%");
        QTRY_VERIFY(!q.scanning());
        abre(q, "Fantasia", "%ZE%");
        QCOMPARE(adiante(q), likeDireto("Fantasia", "%ZE%"));
    }

    // The trigram counts follow inserts, updates and deletes.
    void contagemDeTrigramas() {
        Ambiente amb;
        amb.abreMD();
        const auto n = [](const QString& t) {
            QSqlQuery s(db::Connection::database(kAliasRavelo));
            s.prepare("SELECT N FROM CadClientesFantasiaTrigramas WHERE Trigrama = ?");
            s.addBindValue(t);
            s.exec();
            return s.next() ? s.value(0).toInt() : 0;
        };
        Query& q = MD->QyCadClientes;
        q.setSql({"SELECT * FROM CadClientes"});
        q.open();
        for (const char* f : {"ROCHA ROCHA", "Rocha", "MOVEIS"}) {
            q.append();
            q.fieldByName("Fantasia").setString(f);
            q.post();
        }
        QCOMPARE(n("roc"), 2); // once per client, case folded
        QCOMPARE(n("mov"), 1);
        q.edit();
        q.fieldByName("Fantasia").setString("ROCHEDO");
        q.post();
        QCOMPARE(n("mov"), 0);
        QCOMPARE(n("roc"), 3);
        QCOMPARE(n("edo"), 1);
        q.deleteRecord();
        QCOMPARE(n("roc"), 2);
        QCOMPARE(n("edo"), 0);
    }
};

RAVELO_TEST_MAIN(TesteBuscaLike)
#include "tst_busca_like.moc"
