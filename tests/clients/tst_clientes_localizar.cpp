/*
 * Drives the client search window with mouse clicks and key presses, then checks which clients it
 * lists and which one it hands back to the registration form. The usual test builds a fresh
 * CenarioClientes, registers clients, opens the form with abreCadastro and the search window on
 * top of it, types into Edit1 and reads the outcome from MD->Query1 and the rows of DBGrid1. The
 * window is destroyed by a deferred delete, which also leaves the global LocalizarClientesForm1
 * null, so tests that close it deliver the pending DeferredDelete events before they check the
 * pointer or open the window again.
 */
#include "CenarioClientes.h"
#include "Principal.h"

#include "clients/OperacoesClientes.h"
#include "ui/GradeDados.h"

#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

namespace {

// Codes follow the order of registration, so JOSE DA SILVA is 1 and JOAO PEREIRA is 2; tests
// depend on both, and new clients belong at the end. JOSE and SILVA occur in names as well as in
// trade names, so a search in the wrong field would list a different client.
void clientesDeExemplo() {
    registros::cliente(QStringLiteral("JOSE DA SILVA"), QStringLiteral("MOVEIS JOSE"));
    registros::cliente(QStringLiteral("JOAO PEREIRA"), QStringLiteral("CASA SILVANA"));
    registros::cliente(QStringLiteral("MARIA JOSE"), QStringLiteral("DECORA MARIA"));
    // The stored % and _ are plain data here, while the same characters typed after a letter in
    // the search box act as wildcards.
    registros::cliente(QStringLiteral("ANA 100%"), QStringLiteral("ANA_DECOR"));
}

} // namespace

class TesteLocalizar : public QObject {
    Q_OBJECT
private slots:
    void pesquisa_data() {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QStringList>("nomes");
        // A name must begin with the typed text: MARIA JOSE holds JO only in the middle and stays
        // out.
        QTest::newRow("inicio do nome") << "jo" << QStringList{"JOSE DA SILVA", "JOAO PEREIRA"};
        QTest::newRow("nome so no inicio") << "jose" << QStringList{"JOSE DA SILVA"};
        // The trade name is tried only when no name begins with the text. No name begins with
        // SILVA, so CASA SILVANA brings JOAO PEREIRA; JOSE DA SILVA stays out because its name
        // merely contains the word.
        QTest::newRow("sem nome: fantasia contem") << "silva" << QStringList{"JOAO PEREIRA"};
        QTest::newRow("fantasia no meio") << "decor" << QStringList{"MARIA JOSE", "ANA 100%"};
        QTest::newRow("nada") << "xyz" << QStringList{};
        // The rule of matching from the start still holds with a wildcard: J, then anything, then
        // SILVA fits JOSE DA SILVA.
        QTest::newRow("% coringa") << "j%silva" << QStringList{"JOSE DA SILVA"};
        QTest::newRow("% coringa na fantasia") << "sil%na" << QStringList{"JOAO PEREIRA"};
        QTest::newRow("_ coringa") << "j_ao" << QStringList{"JOAO PEREIRA"};
        // A number is looked up as the client code, not as part of a name.
        QTest::newRow("codigo") << "2" << QStringList{"JOAO PEREIRA"};
        QTest::newRow("codigo sem cliente") << "99" << QStringList{};
    }
    void pesquisa() {
        QFETCH(QString, teclas);
        QFETCH(QStringList, nomes);
        CenarioClientes c;
        clientesDeExemplo();
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        TLocalizarClientesForm1* l = LocalizarClientesForm1;
        QVERIFY(l);
        // keyClicks sends its keys straight to Edit1 whatever has the focus, so this is the one
        // check that a clerk can type at once.
        QCOMPARE(QApplication::focusWidget(), l->Edit1);
        QTest::keyClicks(l->Edit1, teclas);
        QCOMPARE(l->Edit1->text(), teclas.toUpper());
        QCOMPARE(registros::nomes(MD->Query1), nomes);
        QCOMPARE(l->DBGrid1->model()->rowCount(), nomes.size());
        // A search runs for every key, so this covers the unfinished texts too: "j%" on the way to
        // "j%silva" must not raise a box either.
        QVERIFY(c.roteiro.caixas.isEmpty());
    }

    // Typed key by key: the first digit finds client 1, what follows fails
    // the conversion and leaves the last search in place.
    void codigoQueNaoENumero_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("nomes");
        QTest::newRow("hifen") << "1-2" << QStringList{"JOSE DA SILVA"};
        QTest::newRow("ponto") << "1.5" << QStringList{"JOSE DA SILVA"};
        QTest::newRow("branco") << "1 2" << QStringList{"JOSE DA SILVA"};
        // With no letter before it, % is taken for a code. It fails on the very first key, before
        // any search has run, so Query1 is still closed, which registros::nomes reports as
        // "<fechada>".
        QTest::newRow("so %") << "%" << QStringList{"<fechada>"};
    }
    void codigoQueNaoENumero() {
        QFETCH(QString, texto);
        QFETCH(QStringList, nomes);
        CenarioClientes c;
        clientesDeExemplo();
        c.abreCadastro();
        abreJanela(LocalizarClientesForm1);
        QTest::keyClicks(LocalizarClientesForm1->Edit1, texto);
        // Shown by the default handler; the window goes on.
        const QStringList erros = c.roteiro.textos(QStringLiteral("erro"));
        // constLast needs a list with something in it, so this check has to come first.
        QVERIFY(!erros.isEmpty());
        // Each failing key raises its own error with the text typed so far. For "1-2" that is one
        // for "1-" and one for "1-2", and only the last quotes the whole text.
        QCOMPARE(erros.constLast(),
                 QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
        QVERIFY(LocalizarClientesForm1);
        QCOMPARE(registros::nomes(MD->Query1), nomes);
    }

    // An empty box means no search at all: the query is closed, rather than run with a text that
    // would match every client.
    void apagarEsvaziaAGrade() {
        CenarioClientes c;
        clientesDeExemplo();
        c.abreCadastro();
        abreJanela(LocalizarClientesForm1);
        TLocalizarClientesForm1* l = LocalizarClientesForm1;
        QTest::keyClicks(l->Edit1, "jo");
        QCOMPARE(l->DBGrid1->model()->rowCount(), 2);
        QTest::keyClick(l->Edit1, Qt::Key_Backspace);
        QCOMPARE(l->DBGrid1->model()->rowCount(), 2); // "J" still finds both
        QTest::keyClick(l->Edit1, Qt::Key_Backspace);
        QVERIFY(!MD->Query1.active());
        QCOMPARE(l->DBGrid1->model()->rowCount(), 0);
    }

    // The grid is a snapshot of the last search, so JOANA, registered afterwards, is not in it
    // until a key searches again. The left arrow does that without changing the text. The expected
    // order is that of registration, not the alphabet.
    void setaRepeteAPesquisa() {
        CenarioClientes c;
        clientesDeExemplo();
        c.abreCadastro();
        abreJanela(LocalizarClientesForm1);
        TLocalizarClientesForm1* l = LocalizarClientesForm1;
        QTest::keyClicks(l->Edit1, "jo");
        registros::cliente(QStringLiteral("JOANA"));
        QCOMPARE(l->DBGrid1->model()->rowCount(), 2);
        QTest::keyClick(l->Edit1, Qt::Key_Left);
        QCOMPARE(registros::nomes(MD->Query1),
                 (QStringList{"JOSE DA SILVA", "JOAO PEREIRA", "JOANA"}));
    }

    // The Enter or Esc that closes the conversion error box is released in the
    // search box: that release must not search again (and raise the box again).
    void teclaQueFechaACaixaNaoPesquisaDeNovo() {
        CenarioClientes c;
        clientesDeExemplo();
        c.abreCadastro();
        abreJanela(LocalizarClientesForm1);
        TLocalizarClientesForm1* l = LocalizarClientesForm1;
        QTest::keyClicks(l->Edit1, "1-");
        const qsizetype erros = c.roteiro.textos(QStringLiteral("erro")).size();
        // "1" finds a client and only "-" fails, hence a single error so far.
        QCOMPARE(erros, 1);
        for (Qt::Key k : {Qt::Key_Return, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyRelease(l->Edit1, k); // pressed in the box, released here
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")).size(), erros);
        // A key pressed and released in the box still searches.
        QTest::keyClick(l->Edit1, Qt::Key_Left);
        // Guards against the opposite mistake, a box that ignores every key after an error: the
        // text is still "1-", so the new search must fail once more.
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")).size(), erros + 1);
    }

    void centradaNaTela() {
        CenarioClientes c;
        c.abreCadastro();
        abreJanela(LocalizarClientesForm1);
        QCoreApplication::processEvents();
        QMdiSubWindow* m = LocalizarClientesForm1->moldura();
        QVERIFY(m);
        const QRect tela = m->screen()->geometry();
        // The frame may settle some time after the window opens, so the check is retried. The
        // distance adds both axes: one pixel off in each gives 2 and passes, two in one and one in
        // the other gives 3 and fails.
        QTRY_VERIFY((m->mapToGlobal(m->rect().center()) - tela.center()).manhattanLength() <= 2);
        const QPoint centro = m->mapToGlobal(m->rect().center());
        QVERIFY2((centro - tela.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                .arg(centro.x())
                                .arg(centro.y())
                                .arg(tela.center().x())
                                .arg(tela.center().y())));
    }

    // Every column shows its value whole (an alphanumeric CNPJ) and the grid
    // needs no horizontal scroll bar. No "Município": the client row's city is
    // empty for every client the registry stores, whatever its addresses hold.
    void colunasMostramOsValores() {
        CenarioClientes c;
        const QString cnpj = QStringLiteral("12.ABC.345/01DE-35");
        const int codigo = registros::cliente(
            QStringLiteral("MAXIMILIANO DE ALBUQUERQUE WANDERLEY"), {}, {}, cnpj);
        // The address is given a city so that the list of titles below is checked against a client
        // that does have one.
        CenarioClientes::executa(
            QStringLiteral("INSERT INTO CadClientesEnd (CodCliente, Cidade) VALUES (:Par0, "
                           "'SÃO JOSÉ DOS CAMPOS')"),
            codigo);
        c.abreCadastro();
        abreJanela(LocalizarClientesForm1);
        TLocalizarClientesForm1* l = LocalizarClientesForm1;
        QTest::keyClicks(l->Edit1, "max");
        QCOMPARE(l->DBGrid1->model()->rowCount(), 1);
        QStringList titulos;
        for (int col = 0; col < l->DBGrid1->model()->columnCount(); ++col)
            titulos << l->DBGrid1->model()->headerData(col, Qt::Horizontal).toString();
        QCOMPARE(titulos, (QStringList{QStringLiteral("Cód. Cliente"), QStringLiteral("CPF"),
                                       QStringLiteral("CNPJ"), QStringLiteral("Nome")}));
        // This client was registered with a CNPJ alone, so CPF is the one column allowed to be
        // empty.
        for (int col = 0; col < titulos.size(); ++col)
            QVERIFY2(!l->DBGrid1->model()->index(0, col).data().toString().isEmpty() ||
                         titulos[col] == QStringLiteral("CPF"),
                     qPrintable(titulos[col]));
        const QFontMetrics fm = l->DBGrid1->fontMetrics();
        // Column 2 is the CNPJ. Its width is compared with the text in the grid's own font, and
        // retried because columns may be resized after the rows arrive.
        QTRY_VERIFY(l->DBGrid1->columnWidth(2) >= fm.horizontalAdvance(cnpj));
        int total = 0;
        for (int col = 0; col < l->DBGrid1->model()->columnCount(); ++col)
            total += l->DBGrid1->columnWidth(col);
        // The viewport is the area left inside the frame and scroll bars, so columns that fit in
        // it need no horizontal scrolling.
        QVERIFY2(
            total <= l->DBGrid1->viewport()->width(),
            qPrintable(QStringLiteral("%1 > %2").arg(total).arg(l->DBGrid1->viewport()->width())));
    }

    // "&OK", "&Sair", Esc, and on the grid's row a double-click or Enter,
    // hand the highlighted client back.
    void escolha_data() {
        QTest::addColumn<int>("como"); // 0 OK, 1 menu Sair, 2 Esc, 3 double-click, 4/5 Enter
        QTest::newRow("OK") << 0;
        QTest::newRow("Sair") << 1;
        QTest::newRow("Esc") << 2;
        QTest::newRow("duplo clique na linha") << 3;
        QTest::newRow("Enter na linha") << 4;
        QTest::newRow("Enter do teclado numérico na linha") << 5;
    }
    // Each way of closing must have the same effect, so the rows differ only in the action and
    // share the checks that follow it.
    void escolha() {
        QFETCH(int, como);
        CenarioClientes c;
        clientesDeExemplo();
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton); // even while a new client is entered
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        TLocalizarClientesForm1* l = LocalizarClientesForm1;
        QTest::keyClicks(l->Edit1, "jo");
        // Row 1 is the second client found. Moving the grid's current row must move the query's
        // record with it, because the choice is read from there.
        l->DBGrid1->setCurrentIndex(l->DBGrid1->model()->index(1, 0));
        QCOMPARE(MD->Query1.fieldByName(QStringLiteral("Nome")).asString(),
                 QStringLiteral("JOAO PEREIRA"));
        if (como == 0)
            QTest::mouseClick(l->BitBtn2, Qt::LeftButton);
        else if (como == 1)
            l->Sair1->trigger();
        else if (como == 2)
            QTest::keyClick(l->Edit1, Qt::Key_Escape);
        else if (como == 3) {
            // Column 3 is Nome; the click goes to the viewport because that is the widget that
            // receives an item view's mouse events.
            const QRect linha = l->DBGrid1->visualRect(l->DBGrid1->model()->index(1, 3));
            // A double-click is a press, a release and a double-click event.
            QTest::mouseClick(l->DBGrid1->viewport(), Qt::LeftButton, {}, linha.center());
            QTest::mouseDClick(l->DBGrid1->viewport(), Qt::LeftButton, {}, linha.center());
        } else {
            // Down from the first row, as the clerk does, then Enter.
            l->DBGrid1->setCurrentIndex(l->DBGrid1->model()->index(0, 0));
            l->DBGrid1->setFocus();
            QTest::keyClick(l->DBGrid1, Qt::Key_Down);
            QTest::keyClick(l->DBGrid1, como == 4 ? Qt::Key_Return : Qt::Key_Enter,
                            como == 5 ? Qt::KeypadModifier : Qt::NoModifier);
        }
        // A deferred delete waits for the event loop, which the test never returns to, so it is
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!LocalizarClientesForm1);
        QVERIFY(!MD->Query1.active());
        QCOMPARE(f->Edit1->text(), QStringLiteral("JOAO PEREIRA"));
        QCOMPARE(f->Edit2->text(), QStringLiteral("CASA SILVANA"));
        // The entry begun with SpeedButton1 must be gone, or the form would show an existing
        // client while still holding a new one.
        QCOMPARE(f->novoCliente(), QString());
        QCOMPARE(MD->QyCadClientes.fieldByName(QStringLiteral("CodCliente")).asInteger(), 2);
    }

    // Moves the form to the second client first. Had it stayed on the first, a form wrongly sent
    // back to the start would look unchanged.
    void okSemPesquisaNaoMudaNada() {
        CenarioClientes c;
        clientesDeExemplo();
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton6, Qt::LeftButton);
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        QTest::mouseClick(LocalizarClientesForm1->BitBtn2, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!LocalizarClientesForm1);
        QVERIFY(c.roteiro.caixas.isEmpty());
        QCOMPARE(f->Edit1->text(), QStringLiteral("JOAO PEREIRA"));
    }

    // Here a search did run and found no row, unlike OK with nothing typed, so there is an open
    // query but no client to hand back.
    void okComGradeVaziaNaoMudaNada() {
        CenarioClientes c;
        clientesDeExemplo();
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        QTest::keyClicks(LocalizarClientesForm1->Edit1, "xyz");
        QTest::mouseClick(LocalizarClientesForm1->BitBtn2, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!LocalizarClientesForm1);
        QCOMPARE(f->Edit1->text(), QStringLiteral("JOSE DA SILVA"));
    }

    // Reopening the search starts empty, whatever the last search left.
    void reabreVazia() {
        // Query1 belongs to MD and outlives the window, so closing must also close the query, or
        // the next window's grid would start with old rows.
        CenarioClientes c;
        clientesDeExemplo();
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        QTest::keyClicks(LocalizarClientesForm1->Edit1, "jo");
        LocalizarClientesForm1->fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!MD->Query1.active());
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        QVERIFY(LocalizarClientesForm1->Edit1->text().isEmpty());
        QCOMPARE(LocalizarClientesForm1->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(LocalizarClientesForm1->windowTitle(), QStringLiteral("Localiza um Cliente"));
    }
};

RAVELO_TEST_MAIN(TesteLocalizar)
#include "tst_clientes_localizar.moc"
