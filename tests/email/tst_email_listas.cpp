/*
 * Checks the functions that split addresses, choose what to store, pick attachments and build the
 * body, calling them directly without a window or server. The cases share no state and can run in
 * any order; just the attachment test touches the disk, in a temporary folder.
 */
#include "Principal.h"

#include "email/ListasEmail.h"

#include <QFile>
#include <QTemporaryDir>

using namespace listasemail;

class TesteListas : public QObject {
    Q_OBJECT
private slots:
    void enderecos_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("um") << "a@b.com" << QStringList{"a@b.com"};
        // Both ";" and "," separate addresses, and blanks on either side are trimmed.
        QTest::newRow("ponto e virgula e virgula")
            << "a@b.com; c@d.com ,e@f.com" << QStringList{"a@b.com", "c@d.com", "e@f.com"};
        QTest::newRow("copia comecando com ;") << ";a@b.com" << QStringList{"a@b.com"};
        QTest::newRow("vazios no meio")
            << "a@b.com;; ;,c@d.com;" << QStringList{"a@b.com", "c@d.com"};
        QTest::newRow("vazio") << "" << QStringList{};
        QTest::newRow("so brancos") << "  ;  " << QStringList{};
    }
    void enderecos() {
        QFETCH(QString, texto);
        QFETCH(QStringList, esperado);
        QCOMPARE(listasemail::enderecos(texto), esperado);
    }

    void contemIgnoraCaixa() {
        const QStringList l{"Joao@Exemplo.com", "b@c.com"};
        QVERIFY(contem(l, "joao@exemplo.com"));
        QVERIFY(contem(l, "B@C.COM"));
        // Case is ignored but the whole address must match; a mere prefix does not count.
        QVERIFY(!contem(l, "joao@exemplo.co"));
    }

    // Order and parts: To text, copy text, then the lists part by part; parts
    // after the third never; empty parts left out; blanks around a part
    // dropped (an address typed after "; " is the same address).
    void candidatos() {
        const QStringList c =
            candidatosGravacao("p1@x.com;p2@x.com;p3@x.com;p4@x.com", "; ;c1@x.com ",
                               {"l1@x.com", "m1@x.com;m2@x.com"}, {"k1@x.com; k2@x.com\t"});
        QCOMPARE(c, (QStringList{"p1@x.com", "p2@x.com", "p3@x.com", "c1@x.com", "l1@x.com",
                                 "m1@x.com", "m2@x.com", "k1@x.com", "k2@x.com"}));
        QVERIFY(candidatosGravacao("", "", {}, {}).isEmpty());
    }

    void anexos() {
        QTemporaryDir d;
        const QString a = d.path() + "/a.pdf", b = d.path() + "/b.pdf", c = d.path() + "/c.pdf";
        for (const QString& p : {a, b, c}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString falta = d.path() + "/falta.pdf";
        QCOMPARE(listasemail::anexos(a), QStringList{a});
        QCOMPARE(listasemail::anexos(a + ";" + b), (QStringList{a, b}));
        // Just the first two paths are considered, so the third is dropped although the file
        // exists.
        QCOMPARE(listasemail::anexos(a + ";" + b + ";" + c), (QStringList{a, b}));
        // A missing first file doesn't stop the second from being attached.
        QCOMPARE(listasemail::anexos(falta + ";" + b), QStringList{b});
        QCOMPARE(listasemail::anexos(a + ";" + falta), QStringList{a});
        QCOMPARE(listasemail::anexos(a + "; " + b), QStringList{a}); // a blank names another file
        QCOMPARE(listasemail::anexos(a + ";"), QStringList{a});
        QCOMPARE(listasemail::anexos(d.path()), QStringList{}); // a folder is not a file
        QCOMPARE(listasemail::anexos(""), QStringList{});
    }

    void corpo() {
        // Line breaks become CRLF. Five of them follow the text, one ending its last line and four
        // making blank lines; an empty body has just the four.
        QCOMPARE(corpoComCredito("Linha 1\nLinha 2"),
                 QString("Linha 1\r\nLinha 2\r\n\r\n\r\n\r\n\r\n" + kCredito));
        QCOMPARE(corpoComCredito(""), QString("\r\n\r\n\r\n\r\n" + kCredito));
    }
};

RAVELO_TEST_MAIN(TesteListas)
#include "tst_email_listas.moc"
