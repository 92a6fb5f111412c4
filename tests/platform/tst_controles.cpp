#include "Principal.h"

#include "ui/Controles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

// The shared control factories: what each option does to what the user types
// (the case conversion itself, accents included, is pinned by tst_caixastexto).
// A box without a case option keeps the text as typed (the windows used to
// differ in that default).
class TesteControles : public QObject {
    Q_OBJECT
private slots:
    void caixaDigitada_data() {
        QTest::addColumn<int>("caso"); // 0 none, 1 upper, 2 lower
        QTest::addColumn<int>("maximo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("texto");
        QTest::newRow("sem opção") << 0 << 0 << "Rua Sao Joao"
                                   << "Rua Sao Joao";
        QTest::newRow("maiúsculas") << 1 << 0 << "rua sao joao"
                                    << "RUA SAO JOAO";
        QTest::newRow("minúsculas") << 2 << 0 << "Ana@Exemplo.COM"
                                    << "ana@exemplo.com";
        QTest::newRow("máximo") << 0 << 5 << "0123456789"
                                << "01234";
        QTest::newRow("maiúsculas e máximo") << 1 << 4 << "strada"
                                             << "STRA";
    }
    void caixaDigitada() {
        QFETCH(int, caso);
        QFETCH(int, maximo);
        QFETCH(QString, digitado);
        QFETCH(QString, texto);
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        QLineEdit* e = caixa(&janela, "Edit1",
                             {.maiusculas = caso == 1, .minusculas = caso == 2, .maximo = maximo});
        layout->addWidget(e);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(e->objectName(), QStringLiteral("Edit1"));
        e->setFocus();
        QTest::keyClicks(e, digitado);
        QCOMPARE(e->text(), texto);
    }

    // An editable combo starts with nothing chosen, takes its case option on
    // what is typed, and Enter adds no item to its list.
    void comboDigitado() {
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        QComboBox* c =
            combo(&janela, "ComboBox1",
                  {.itens = {QStringLiteral("RES"), QStringLiteral("COM")}, .maiusculas = true});
        layout->addWidget(c);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(c->currentIndex(), -1);
        QCOMPARE(c->currentText(), QString());
        c->setFocus();
        QTest::keyClicks(c->lineEdit(), QStringLiteral("obra"));
        QCOMPARE(c->currentText(), QStringLiteral("OBRA"));
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
        QCOMPARE(c->count(), 2);
        QCOMPARE(c->currentText(), QStringLiteral("OBRA"));
    }
};

RAVELO_TEST_MAIN(TesteControles)
#include "tst_controles.moc"
