#include "Ambiente.h"
#include "Principal.h"
#include "RoteiroDialogos.h"

#include "Erro.h"
#include "clients/OperacoesClientes.h"
#include "data/Acentos.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/Migrations.h"
#include "db/Query.h"
#include "ui/DataSetModel.h"

#include <QSqlError>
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
                throw ErroBanco("insert: " + q.lastError().text());
        }
    });
}

// A plain LIKE as the engine must read it to fold ASCII case as the layer
// does (the server's own LIKE tells case apart).
QString porLike(const QString& comando) {
    return db::Dialeto::of(kAliasRavelo).adapt(comando);
}

// The server engine picks its own indexes: its plan has one name.
QString planoDoMotor(const QString& plano) {
    return Ambiente::noServidor() ? QStringLiteral("server") : plano;
}

QStringList likeDireto(const QString& coluna, const QString& padrao) {
    QSqlQuery s(db::Connection::database(kAliasRavelo));
    s.prepare(
        porLike(QStringLiteral("SELECT Nome FROM CadClientes WHERE %1 LIKE ? ORDER BY IdRegistro")
                    .arg(coluna)));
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

// --- The oracle of the search without accents, computed here on its own. ---

// Latin-1 letters to their base letter by Unicode's canonical decomposition
// (a base letter followed by combining marks), everything else unchanged.
QString dobraPorDecomposicao(const QString& texto) {
    QString r;
    for (const QChar c : texto) {
        if (c.unicode() >= 0xC0 && c.unicode() <= 0xFF) {
            const QString d = QString(c).normalized(QString::NormalizationForm_D);
            bool marcas = d.size() > 1;
            for (qsizetype i = 1; i < d.size(); ++i)
                marcas &= d[i].category() == QChar::Mark_NonSpacing;
            r += marcas ? d[0] : c;
        } else {
            r += c;
        }
    }
    return r;
}

// The engine's LIKE: '%' any run, '_' one character, ASCII letters without
// case, every other character as itself.
bool casaLike(const QList<uint>& t, qsizetype i, const QList<uint>& p, qsizetype j) {
    const auto minuscula = [](uint c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (; j < p.size(); ++i, ++j) {
        if (p[j] == '%') {
            while (j < p.size() && p[j] == '%')
                ++j;
            if (j == p.size())
                return true;
            for (qsizetype k = i; k <= t.size(); ++k)
                if (casaLike(t, k, p, j))
                    return true;
            return false;
        }
        if (i >= t.size() || (p[j] != '_' && minuscula(t[i]) != minuscula(p[j])))
            return false;
    }
    return i == t.size();
}

bool casaLike(const QString& texto, const QString& padrao) {
    return casaLike(texto.toUcs4(), 0, padrao.toUcs4(), 0);
}

struct Cliente {
    int codigo = 0;
    QVariant nome, fantasia;
};

// Every client in the table's order.
QVector<Cliente> todos() {
    QSqlQuery s(db::Connection::database(kAliasRavelo));
    if (!s.exec("SELECT CodCliente, Nome, Fantasia FROM CadClientes ORDER BY IdRegistro"))
        throw ErroBanco("todos");
    QVector<Cliente> r;
    while (s.next())
        r.push_back({s.value(0).toInt(), s.value(1), s.value(2)});
    return r;
}

// Codes of the clients whose column (folded or not) matches the pattern.
QList<int> filtra(const QVector<Cliente>& clientes, const QString& coluna, const QString& padrao,
                  bool dobra) {
    QList<int> r;
    for (const Cliente& c : clientes) {
        const QVariant& v = coluna == QLatin1String("Nome") ? c.nome : c.fantasia;
        if (v.isNull())
            continue; // NULL LIKE anything is not true
        if (dobra ? casaLike(dobraPorDecomposicao(v.toString()), dobraPorDecomposicao(padrao))
                  : casaLike(v.toString(), padrao))
            r << c.codigo;
    }
    return r;
}

QList<int> codigosDiretos(const QString& coluna, const QString& padrao) {
    QSqlQuery s(db::Connection::database(kAliasRavelo));
    s.prepare(porLike(
        QStringLiteral("SELECT CodCliente FROM CadClientes WHERE %1 LIKE ? ORDER BY IdRegistro")
            .arg(coluna)));
    s.addBindValue(padrao);
    if (!s.exec())
        throw ErroBanco("like");
    QList<int> r;
    while (s.next())
        r << s.value(0).toInt();
    return r;
}

QList<int> codigos(DataSet& ds, bool paraTras = false) {
    QList<int> r;
    if (paraTras) {
        for (ds.last(); !ds.bof(); ds.prior())
            r.prepend(ds.fieldByName("CodCliente").asInteger());
    } else {
        for (ds.first(); !ds.eof(); ds.next())
            r << ds.fieldByName("CodCliente").asInteger();
    }
    return r;
}

// Clients with accents, and their plain twins, among the 3000 of
// preencheClientes: spread so that the plans differ (dense and rare prefixes,
// trigrams, scans). Characters without a one-letter plain form (ß, Æ, Ø)
// stay as they are.
void preencheAcentuados() {
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    db::Connection::transaction(kAliasRavelo, [&] {
        q.prepare("INSERT INTO CadClientes (Nome, Fantasia) VALUES (?, ?)");
        const QStringList nomes = {"JOÃO ROCHA", "JOAO ROCHA",    "joão dias",  "AÇAÍ DA SERRA",
                                   "ACAI SERRA", "açaí do porto", "ÁÇÃÍ TESTE", "JOSÉ ÑANDÚ",
                                   "STRAßE ÆRO", "ØRSTED JOÃO",   "ÿVES ÝAGO",  "ÀÉÎÕÜ"};
        const QStringList fantasias = {"DECORAÇÕES JOÃO", "decoracoes joao", "MÓVEIS AÇAÍ",
                                       "Móveis Açaí",     "ESTÚDIO ÆRO",     "",
                                       "CAFÉ_100%",       "PÃO & CIA"};
        for (int i = 0; i < 600; ++i) {
            q.addBindValue(nomes[i % nomes.size()] + QLatin1Char(' ') + QString::number(i));
            q.addBindValue(i % 11 == 0 ? QVariant()
                                       : QVariant(fantasias[(i / 3) % fantasias.size()]));
            if (!q.exec())
                throw ErroBanco("insert: " + q.lastError().text());
        }
    });
}

} // namespace

class TesteBuscaLike : public QObject {
    Q_OBJECT
private:
    // One filled database for the read-only comparisons.
    std::unique_ptr<Ambiente> m_comum;
    // One filled database with accented clients, and its rows.
    std::unique_ptr<Ambiente> m_acentos;
    QVector<Cliente> m_clientes;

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
        // The index's range is of the folded prefix: lower case, and a 'z'
        // whose next character sorts after every letter.
        QTest::newRow("prefixo minusculo, pelo indice") << "Nome"
                                                        << "zul%" << 100 << "prefix by index";
        QTest::newRow("prefixo de um Z, pelo indice") << "Nome"
                                                      << "Z_L%" << 100 << "prefix by index";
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
        QCOMPARE(q.planName(), planoDoMotor(plano));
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

    // The search over the columns without accents, with the pattern without
    // accents: every row of the plain LIKE, in the table's order, and besides
    // them exactly the rows whose text without accents matches the pattern
    // without accents (worked out here over every row), by every plan,
    // forwards, backwards and through the grid model's pages.
    void semAcentosSoAcrescenta_data() {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("padrao"); // as typed, with its accents
        QTest::addColumn<int>("limite");
        QTest::addColumn<QString>("plano");
        QTest::addColumn<bool>("acrescenta"); // finds rows the plain LIKE does not
        QTest::newRow("sem acento acha acentuado, pelo indice")
            << "Nome"
            << "JOAO%" << 4096 << "prefix by index" << true;
        QTest::newRow("sem acento acha acentuado, pela tabela")
            << "Nome"
            << "JOAO%" << 100 << "prefix by table" << true;
        QTest::newRow("acentuado acha sem acento e minusculo")
            << "Nome"
            << "JOÃO%" << 4096 << "prefix by index" << true;
        QTest::newRow("outros acentos na mesma letra")
            << "Nome"
            << "ÁÇÃÍ%" << 100 << "prefix by table" << true;
        QTest::newRow("_ fica curinga de um caractere")
            << "Nome"
            << "a_ai d%" << 100 << "prefix by table" << true;
        QTest::newRow("Ñ Ú") << "Nome"
                             << "JOSE NANDU%" << 4096 << "prefix by index" << true;
        QTest::newRow("ÿ Ý minusculos") << "Nome"
                                        << "yves yago%" << 4096 << "prefix by index" << true;
        QTest::newRow("sem acentos nos dados") << "Nome"
                                               << "ZUL%" << 100 << "prefix by index" << false;
        QTest::newRow("ß fica ß") << "Nome"
                                  << "STRAßE%" << 100 << "prefix by index" << false;
        QTest::newRow("ß nao vira SS") << "Nome"
                                       << "STRASSE%" << 100 << "prefix by index" << false;
        QTest::newRow("Ø fica Ø") << "Nome"
                                  << "ORSTED%" << 100 << "prefix by index" << false;
        QTest::newRow("contem por trigramas") << "Fantasia"
                                              << "%JOAO%" << 100 << "trigrams" << true;
        QTest::newRow("contem acentuado minusculo") << "Fantasia"
                                                    << "%móveis%" << 100 << "trigrams" << true;
        QTest::newRow("contem em duas palavras") << "Fantasia"
                                                 << "%MOVEIS ACAI%" << 100 << "trigrams" << true;
        QTest::newRow("_ e % digitados") << "Fantasia"
                                         << "%CAFE_1%%" << 100 << "trigrams" << true;
        QTest::newRow("& no texto") << "Fantasia"
                                    << "%PAO & CIA%" << 100 << "trigrams" << true;
        QTest::newRow("dois caracteres: varredura") << "Fantasia"
                                                    << "%ÇÕ%" << 100 << "scan" << true;
        QTest::newRow("Æ fica Æ") << "Fantasia"
                                  << "%AE%" << 100 << "scan" << false;
        QTest::newRow("so curinga") << "Fantasia"
                                    << "%" << 100 << "scan" << false;
    }
    void semAcentosSoAcrescenta() {
        QFETCH(QString, coluna);
        QFETCH(QString, padrao);
        QFETCH(int, limite);
        QFETCH(QString, plano);
        QFETCH(bool, acrescenta);
        if (!m_acentos) {
            m_acentos = std::make_unique<Ambiente>();
            m_acentos->abreMD();
            preencheClientes();
            preencheAcentuados();
            m_clientes = todos();
        }
        DataSet::setDenseThreshold(limite);
        const QList<int> simples = codigosDiretos(coluna, padrao);
        // The oracle's own LIKE agrees with the engine's.
        QCOMPARE(filtra(m_clientes, coluna, padrao, false), simples);
        const QList<int> esperado = filtra(m_clientes, coluna, padrao, true);
        QCOMPARE(esperado.size() > simples.size(), acrescenta);

        Query& q = MD->Query1;
        abre(q, coluna + QStringLiteral("Busca"), semAcentos(padrao));
        QCOMPARE(q.planName(), planoDoMotor(plano));
        QCOMPARE(q.isEmpty(), esperado.isEmpty());
        const QList<int> achados = codigos(q);
        QCOMPARE(achados, esperado);
        QCOMPARE(codigos(q, true), esperado);
        QCOMPARE(q.recordCount(), esperado.size());
        // Every row of the plain LIKE is there, and in its order.
        QList<int> comuns;
        for (int c : achados)
            if (simples.contains(c))
                comuns << c;
        QCOMPARE(comuns, simples);

        abre(q, coluna + QStringLiteral("Busca"), semAcentos(padrao));
        DataSetModel modelo(&q, {{"CodCliente", "Cód. Cliente"}});
        QTRY_VERIFY(!q.scanning());
        while (modelo.canFetchMore({}))
            modelo.fetchMore({});
        QList<int> doModelo;
        for (int i = 0; i < modelo.rowCount(); ++i)
            doModelo << modelo.data(modelo.index(i, 0), Qt::DisplayRole).toInt();
        QCOMPARE(doModelo, esperado);
        q.close();
    }
    void liberaAcentos() {
        m_acentos.reset();
        m_clientes.clear();
    }

    // The triggers take accents off the way the application does with what is
    // typed, and both the way Unicode's decomposition says: on insert, on
    // update and through a data set, one character for one.
    void dobraIgualNosDoisLados() {
        RAVELO_SO_SQLITE();
        Ambiente amb;
        amb.abreMD();
        QString texto;
        for (char16_t c = 0x20; c < 0x800; ++c)
            texto += QChar(c);
        texto += QString::fromUcs4(U"\U0001F600ção");
        const QString dobrado = dobraPorDecomposicao(texto);
        QCOMPARE(semAcentos(texto), dobrado);
        QCOMPARE(dobrado.size(), texto.size());
        QVERIFY(dobrado != texto);

        const auto busca = [](const char* coluna) {
            QSqlQuery s(db::Connection::database(kAliasRavelo));
            s.exec(QStringLiteral("SELECT %1 FROM CadClientes").arg(coluna));
            return s.next() ? s.value(0) : QVariant(QStringLiteral("(sem linha)"));
        };
        QSqlQuery ins(db::Connection::database(kAliasRavelo));
        ins.prepare("INSERT INTO CadClientes (Nome, Fantasia) VALUES (?, ?)");
        ins.addBindValue(texto);
        ins.addBindValue(QString(texto).replace(QLatin1Char('A'), QLatin1Char('b')));
        QVERIFY(ins.exec());
        QCOMPARE(busca("NomeBusca").toString(), dobrado);
        QCOMPARE(busca("FantasiaBusca").toString(),
                 dobraPorDecomposicao(QString(texto).replace(QLatin1Char('A'), QLatin1Char('b'))));

        Query& q = MD->QyCadClientes;
        q.setSql({"SELECT * FROM CadClientes"});
        q.open();
        q.edit();
        q.fieldByName("Fantasia").setString(QStringLiteral("Ação Ímpar"));
        q.post();
        QCOMPARE(busca("FantasiaBusca").toString(), QStringLiteral("Acao Impar"));
        QCOMPARE(busca("NomeBusca").toString(), dobrado);
        q.edit();
        q.fieldByName("Nome").setString(QStringLiteral("ÉDEN"));
        q.fieldByName("Fantasia").clear();
        q.post();
        QCOMPARE(busca("NomeBusca").toString(), QStringLiteral("EDEN"));
        QVERIFY(busca("FantasiaBusca").isNull());
        QSqlQuery chk(db::Connection::database(kAliasRavelo));
        QVERIFY2(chk.exec("INSERT INTO CadClientesFantasiaBusca (CadClientesFantasiaBusca) "
                          "VALUES ('integrity-check')"),
                 qPrintable(chk.lastError().text()));
        q.close();
    }

    // A contains search without a trigram scans in slices from the event loop:
    // the grid gets rows as they are found, and a new search drops the old scan.
    void varreduraEmFatias() {
        RAVELO_SO_SQLITE();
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
        QCOMPARE(q.planName(), planoDoMotor(QStringLiteral("prefix by index")));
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
        RAVELO_SO_SQLITE();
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

    // A database of the version before brings its clients forward when opened:
    // the columns without accents filled, their index and trigram index and
    // counts built, and new clients kept by the triggers.
    void migracaoTrazClientesExistentes() {
        RAVELO_SO_SQLITE();
        Ambiente amb;
        db::Migrations anteriores;
        for (const db::Migration& m : db::loadMigrations(QStringLiteral(":/migracoes")))
            if (m.number < 8)
                anteriores.push_back(m);
        db::Connection::openAlias(kAliasRavelo, amb.pastaBanco(), anteriores);
        {
            QSqlQuery ins(db::Connection::database(kAliasRavelo));
            ins.prepare("INSERT INTO CadClientes (Nome, Fantasia) VALUES (?, ?)");
            const QList<QPair<QString, QVariant>> clientes = {
                {"JOÃO DA SILVA", "DECORAÇÕES LUZ"},
                {"JOAO PEREIRA", "MÓVEIS JOÃO"},
                {"açaí", QVariant()},
                {"MARIA", ""},
                {"STRAßE", "ESTÚDIO ÆRO Ø"}}; // letters without a plain form
            for (const auto& [nome, fantasia] : clientes) {
                ins.addBindValue(nome);
                ins.addBindValue(fantasia);
                QVERIFY(ins.exec());
            }
        }
        db::Connection::closeAlias(kAliasRavelo);

        amb.abreMD();
        QCOMPARE(db::schemaVersion(kAliasRavelo), 8);
        QSqlQuery s(db::Connection::database(kAliasRavelo));
        QVERIFY(s.exec("SELECT NomeBusca, FantasiaBusca FROM CadClientes ORDER BY IdRegistro"));
        QStringList linhas;
        while (s.next())
            linhas << s.value(0).toString() + QLatin1Char('|') +
                          (s.value(1).isNull() ? QStringLiteral("NULL") : s.value(1).toString());
        QCOMPARE(linhas, (QStringList{"JOAO DA SILVA|DECORACOES LUZ", "JOAO PEREIRA|MOVEIS JOAO",
                                      "acai|NULL", "MARIA|", "STRAßE|ESTUDIO ÆRO Ø"}));
        QVERIFY2(s.exec("INSERT INTO CadClientesFantasiaBusca (CadClientesFantasiaBusca) "
                        "VALUES ('integrity-check')"),
                 qPrintable(s.lastError().text()));
        QVERIFY(s.exec("INSERT INTO CadClientes (Nome, Fantasia) VALUES ('ÇA', 'PÃO JOÃO')"));

        const auto contagens = [&](const char* sql) {
            QStringList r;
            if (!s.exec(QLatin1String(sql)))
                return QStringList{s.lastError().text()};
            while (s.next())
                r << s.value(0).toString() + QLatin1Char('=') + s.value(1).toString();
            return r;
        };
        // The kept counts are those of the rows as they are now.
        QCOMPARE(contagens("SELECT Trigrama, N FROM CadClientesFantasiaBuscaTrigramas "
                           "WHERE N > 0 ORDER BY Trigrama"),
                 contagens("SELECT t, COUNT(*) FROM (SELECT DISTINCT C.IdRegistro, "
                           "lower(substr(C.FantasiaBusca, Numeros.n, 3)) AS t "
                           "FROM CadClientes AS C JOIN Numeros "
                           "ON Numeros.n <= length(C.FantasiaBusca) - 2) GROUP BY t ORDER BY t"));

        Query& q = MD->Query1;
        abre(q, "FantasiaBusca", "%JOAO%");
        QCOMPARE(q.planName(), planoDoMotor(QStringLiteral("trigrams")));
        abre(q, "NomeBusca", "JOAO%");
        QCOMPARE(q.planName(), planoDoMotor(QStringLiteral("prefix by index")));
        QCOMPARE(codigos(q), (QList<int>{1, 2}));
        abre(q, "FantasiaBusca", "%UDIO ÆR%");
        QCOMPARE(codigos(q), (QList<int>{5}));
        q.close();
    }

    // The client search (the registry's search window and the quote wizard's
    // first page) finds accented names from plain letters unless the setting
    // says no; with it off, the plain search as before.
    void pesquisaClientesSemAcentos() {
        Ambiente amb;
        amb.abreMD();
        QSqlQuery ins(db::Connection::database(kAliasRavelo));
        ins.prepare("INSERT INTO CadClientes (Nome, Fantasia) VALUES (?, ?)");
        for (const auto& [nome, fantasia] :
             QList<QPair<QString, QString>>{{"JOÃO ROCHA", "MÓVEIS LUZ"},
                                            {"JOANA", "CASA JOAO"},
                                            {"MARIA", "DECORAÇÕES"},
                                            {"AÇAÍ DA SERRA", "X"}}) {
            ins.addBindValue(nome);
            ins.addBindValue(fantasia);
            QVERIFY(ins.exec());
        }
        const auto nomes = [](const QString& texto) {
            pesquisaClientes(texto);
            QStringList r;
            for (MD->Query1.first(); !MD->Query1.eof(); MD->Query1.next())
                r << MD->Query1.fieldByName("Nome").asString();
            return r;
        };
        struct Caso {
            const char* texto;
            QStringList ligada, desligada;
        };
        const Caso casos[] = {
            {"JOAO", {"JOÃO ROCHA"}, {"JOANA"}}, // off: no name, so trade names
            {"JOÃO", {"JOÃO ROCHA"}, {"JOÃO ROCHA"}},
            {"ACAI", {"AÇAÍ DA SERRA"}, {}},
            {"DECORACOES", {"MARIA"}, {}},
            {"MOVEIS L", {"JOÃO ROCHA"}, {}},
            {"JO", {"JOÃO ROCHA", "JOANA"}, {"JOÃO ROCHA", "JOANA"}},
        };
        for (const QString valor : {"", "sim", "nao"}) {
            if (!valor.isEmpty())
                amb.define(QStringLiteral("Busca/IgnoraAcentos"), valor);
            for (const Caso& c : casos)
                QCOMPARE(nomes(QString::fromUtf8(c.texto)),
                         valor == QLatin1String("nao") ? c.desligada : c.ligada);
        }
        MD->Query1.close();
    }

    // The trigram counts follow inserts, updates and deletes.
    void contagemDeTrigramas() {
        RAVELO_SO_SQLITE();
        Ambiente amb;
        amb.abreMD();
        const auto contagem = [](const char* tabela, const QString& t) {
            QSqlQuery s(db::Connection::database(kAliasRavelo));
            s.prepare(QStringLiteral("SELECT N FROM %1 WHERE Trigrama = ?").arg(tabela));
            s.addBindValue(t);
            s.exec();
            return s.next() ? s.value(0).toInt() : 0;
        };
        const auto n = [&](const QString& t) {
            return contagem("CadClientesFantasiaTrigramas", t);
        };
        // Those of the trade name without accents.
        const auto nb = [&](const QString& t) {
            return contagem("CadClientesFantasiaBuscaTrigramas", t);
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
        QCOMPARE(nb("roc"), 2);
        QCOMPARE(nb("edo"), 0);

        q.append();
        q.fieldByName("Fantasia").setString("AÇÃO MÓVEIS");
        q.post();
        QCOMPARE(nb("aca"), 1);
        QCOMPARE(nb("cao"), 1);
        QCOMPARE(nb("mov"), 1);
        QCOMPARE(n("mov"), 0); // "mÓv": not the plain trigram
        q.edit();
        q.fieldByName("Fantasia").setString("ACAO");
        q.post();
        QCOMPARE(nb("aca"), 1);
        QCOMPARE(nb("mov"), 0);
        q.deleteRecord();
        QCOMPARE(nb("aca"), 0);
        QCOMPARE(nb("roc"), 2);
    }
};

RAVELO_TEST_MAIN(TesteBuscaLike)
#include "tst_busca_like.moc"
