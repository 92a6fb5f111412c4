// The open-quotes list over the quote wizard: reopening, skipping and deleting
// stored quotes, its life with the wizard and the tree's one-module rule.
#include "CenarioOrcamentos.h"
#include "Principal.h"

#include "app/Modulos.h"
#include "db/Connection.h"
#include "shell/TMenuPrincipalForm1.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace {

// Puts both PDFs of each quote into the PDF folder.
void pdfsDe(const QVector<int>& numeros) {
    // QFile creates a missing file but not a missing folder, so without this line the opens below
    // would fail.
    QDir().mkpath(caminhos::pdf());
    for (int n : numeros)
        for (const QString& pdf : {caminhos::pdfOrcamento(n), caminhos::pdfComplemento(n)}) {
            QFile f(pdf);
            // A failed open is passed over in silence here. It shows later, when pdfsPresentes
            // returns less than the 2 a test expects.
            if (f.open(QIODevice::WriteOnly))
                f.write("%PDF");
        }
}

// How many of the quote's two PDFs are in the PDF folder.
int pdfsPresentes(int numero) {
    // Each bool counts as 0 or 1, so the sum tells a quote with one PDF left (1) from one with
    // none (0) or both (2).
    return int(QFileInfo::exists(caminhos::pdfOrcamento(numero))) +
           int(QFileInfo::exists(caminhos::pdfComplemento(numero)));
}

// The order matters: partes counts in this order and kPartesDeUm is compared with it position by
// position. A table added here needs its count added there, and the QVector of six zeros in
// excluiSelecionado has to grow too.
const QStringList kTabelas = {"Orcamento",
                              "OrcamentoServicos",
                              "OrcamentoServicoExec",
                              "OrcamentoMatUtilizado",
                              "OrcamentoMatContaCli",
                              "OrcamentoServicoExtra"};

// What exemplo stored: the two client codes and the quote numbers in the order they were stored.
// The tests rely on that order matching the list, so numeros[1] is the quote on the grid's row 1.
struct Quotes {
    int cliente = 0;
    int semOrcamento = 0;
    QVector<int> numeros;
};

// ANA has three stored quotes with a description and items in every list;
// BRUNO has none.
Quotes exemplo() {
    Quotes q;
    q.cliente = registros::cliente(QStringLiteral("ANA LIMA"));
    q.semOrcamento = registros::cliente(QStringLiteral("BRUNO COSTA"));
    // Chosen for rounding and padding: 12.5 must reach the wizard as "12,50" and 1234.567 as
    // "1234,57".
    const double totais[] = {12.5, 300, 1234.567};
    for (int i = 0; i < 3; ++i) {
        // The dates run 10, 11 and 12 November 2026, so the first quote shows "10/11/2026" in the
        // list.
        const int n = gravados::orcamento(q.cliente, QStringLiteral("ANA LIMA"),
                                          QDate(2026, 11, 10 + i), totais[i]);
        q.numeros << n;
        // The description is stored with a CR LF break, while the tests compare the memo's text
        // with a plain "\n". The quote's number is in the text, so loading the wrong quote's
        // description would be noticed.
        gravados::servico(n, QStringLiteral("REFORMA %1\r\nPINTURA").arg(n));
        // The value is ten times the item number (SERV 1 costs 10, SERV 2 costs 20), so a value
        // that ended up beside the wrong item would show.
        for (int lanc : {2, 1}) // stored out of order
            gravados::item("OrcamentoServicoExec", "ServicoExec", n, lanc,
                           QStringLiteral("SERV %1").arg(lanc), 0, 10 * lanc);
        gravados::item("OrcamentoMatUtilizado", "MaterialUtil", n, 1, "MDF", 2.5, 80);
        // Its only item has number 3, not 1, so a load that renumbered the items from 1 would fail
        // the "3|TECIDO" check in selecione.
        gravados::item("OrcamentoMatContaCli", "MaterialContaCli", n, 3, "TECIDO", 1, 0);
        gravados::item("OrcamentoServicoExtra", "ServicoExtra", n, 1, "FRETE", 0, 50);
    }
    return q;
}

// How many rows each of the six quote tables holds for the quote.
QVector<int> partes(int numero) {
    // One count per table in the order of kTabelas. For an untouched example quote the result is
    // 1, 1, 2, 1, 1, 1, and for a fully deleted one six zeros.
    QVector<int> r;
    for (const QString& t : kTabelas)
        r << gravados::conta(t, numero);
    return r;
}

// The 2 is the pair of OrcamentoServicoExec items that exemplo stores. The other tables hold one
// row for each quote.
const QVector<int> kPartesDeUm = {1, 1, 2, 1, 1, 1};

void clica(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// Returns the zero-based row of the quote in MD->Query2, or -1 when it isn't there. The search
// moves the query's own cursor: it stops on the row found, or past the last one. Call it after the
// checks that depend on the current record.
int linhaDoNumero(int numero) {
    db::Query& q = MD->Query2;
    int i = 0;
    for (q.first(); !q.eof(); q.next(), ++i)
        if (q.fieldByName(QStringLiteral("NumeroOrc")).asInteger() == numero)
            return i;
    return -1;
}

// Clicks the tree node with a real mouse event. visualItemRect answers in viewport coordinates, so
// the click goes to the viewport and not to the tree widget itself.
void clicaNo(TMenuPrincipalForm1& form, int posicao) {
    QTreeWidgetItem* no = form.noDaPosicao(posicao);
    // QVERIFY returns from this helper only. A missing node marks the test as failed, but the
    // caller goes on running.
    QVERIFY(no);
    const QRect r = form.TreeView1->visualItemRect(no);
    QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// Each test builds its own scenario and its own stored quotes, so none depends on what another
// left behind. Q_OBJECT in a .cpp file needs the .moc include at the end, or the slots would have
// no meta-object code.
class TesteOrcamentosExiste : public QObject {
    Q_OBJECT
private slots:
    // The quotes stored for ANA must not open the list for BRUNO. With no list to show, the wizard
    // still goes on to page 1.
    void clienteSemOrcamentoNaoVeALista() {
        CenarioOrcamentos c;
        exemplo();
        c.escolhe(QStringLiteral("bruno"));
        QVERIFY(!OrcamentosExisteForm1);
        QCOMPARE(OrcamentosForm1->PaginaAtual, 1);
    }

    // Checks the window itself and then what its grid offers: titles, row count and the whole
    // first row.
    void listaDoCliente() {
        CenarioOrcamentos c;
        const Quotes q = exemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("ana"));
        TOrcamentosExisteForm1* l = OrcamentosExisteForm1;
        // The checks below dereference l, so the test has to stop here if the list did not open.
        QVERIFY(l);
        QVERIFY(l->isVisible());
        QCOMPARE(l->windowTitle(), QStringLiteral("Orçamento(s) em Aberto"));
        QCOMPARE(l->size(), QSize(499, 547));
        QVERIFY(l->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(l->isWindow());
        QCOMPARE(f->PaginaAtual, 1); // the wizard went on without waiting
        QAbstractItemModel* m = l->DBGrid1->model();
        QCOMPARE(m->rowCount(), 3);
        QStringList titulos, primeira;
        for (int col = 0; col < m->columnCount(); ++col) {
            titulos << m->headerData(col, Qt::Horizontal).toString();
            // This is the model's plain data, before any delegate formats it. That is why the
            // total is expected as "12,5" and not "12,50".
            primeira << m->index(0, col).data().toString();
        }
        QCOMPARE(titulos, (QStringList{"N° Orçam.", "Nome", "Emissão", "Total Geral"}));
        QCOMPARE(primeira,
                 (QStringList{QString::number(q.numeros[0]), "ANA LIMA", "10/11/2026", "12,5"}));
        QCOMPARE(l->SpeedButton3->text(), QStringLiteral("&Excluir Selecionado"));
        QCOMPARE(l->SpeedButton2->text(), QStringLiteral("&Novo"));
        QCOMPARE(l->SpeedButton1->text(), QStringLiteral("&Selecione"));
    }

    // The chosen quote comes into the wizard: number, date, total as "0.00",
    // its description after what was typed, its items in ascending number
    // after the items typed before.
    void selecione() {
        CenarioOrcamentos c;
        const Quotes q = exemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("ana"));
        QTest::keyClicks(f->Memo1, "digitado antes");
        // One service is typed before the stored quote is chosen, so that the load has something
        // to be added to.
        CenarioOrcamentos::vaiPara(f, 2);
        CenarioOrcamentos::digita(f->Edit3, "antes");
        CenarioOrcamentos::digita(f->Edit4, "5");
        clica(f->BitBtn1);
        TOrcamentosExisteForm1* l = OrcamentosExisteForm1;
        // Row 0 is the first stored quote, with total 12.5 and date 10/11/2026.
        l->DBGrid1->setCurrentIndex(l->DBGrid1->model()->index(0, 0));
        clica(l->SpeedButton1);
        // Has to come before the next check, which expects the list's global pointer to be null
        // already.
        CenarioOrcamentos::apagaPendentes();
        QVERIFY(!OrcamentosExisteForm1);
        const int n = q.numeros[0];
        QCOMPARE(f->NumeroOrcAtual, n);
        QCOMPARE(f->PaginaAtual, 2); // stays on its page
        QCOMPARE(f->MaskEdit1->text(), QStringLiteral("10/11/2026"));
        QCOMPARE(f->Edit2->text(), QStringLiteral("12,50"));
        // The text typed in small letters is held in capitals, and the stored description starts
        // on a line of its own below it.
        QCOMPARE(f->Memo1->toPlainText(),
                 QStringLiteral("DIGITADO ANTES\nREFORMA %1\nPINTURA").arg(n));
        QCOMPARE(f->textoStatus(),
                 QStringLiteral("N° Orçamento %1 | Código do cliente: %2 | Cliente: ANA LIMA")
                     .arg(n)
                     .arg(q.cliente));
        QVERIFY(f->SpeedButton2->isEnabled());
        // Two rows carry number 1: the typed ANTES keeps its number and the loaded SERV 1 keeps
        // the stored one. SERV 2 was stored before SERV 1 but comes after it here.
        QCOMPARE(gravados::linhas(f->Table2, {"NumeroLanc", "ServicoExec", "Valor"}),
                 (QStringList{"1|ANTES|5", "1|SERV 1|10", "2|SERV 2|20"}));
        QCOMPARE(gravados::linhas(f->Table3, {"NumeroLanc", "MaterialUtil", "Quantidade"}),
                 QStringList{"1|MDF|2,5"});
        QCOMPARE(gravados::linhas(f->Table4, {"NumeroLanc", "MaterialContaCli"}),
                 QStringList{"3|TECIDO"});
        QCOMPARE(gravados::linhas(f->Table5, {"NumeroLanc", "ServicoExtra"}),
                 QStringList{"1|FRETE"});
        QCOMPARE(f->DBGrid2->model()->rowCount(), 3);
        // The load must not leave Query3 open behind it.
        QVERIFY(!MD->Query3.active());
        QVERIFY(c.roteiro.caixas.isEmpty());
        // A new item goes after the highest number.
        CenarioOrcamentos::digita(f->Edit3, "depois");
        CenarioOrcamentos::digita(f->Edit4, "1");
        clica(f->BitBtn1);
        f->Table2.last();
        // The highest number in the table is 2, so the new item gets 3. Numbering by row count
        // would give 4, because three rows were there already.
        QCOMPARE(f->Table2.fieldByName(QStringLiteral("NumeroLanc")).asInteger(), 3);
    }

    // The third row proves that the current row decides which quote is loaded. Its total 1234.567
    // is rounded to "1234,57", and with nothing typed before, the memo holds the stored
    // description without an empty line on top.
    void selecioneOutroTotal() {
        CenarioOrcamentos c;
        const Quotes q = exemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("ana"));
        TOrcamentosExisteForm1* l = OrcamentosExisteForm1;
        l->DBGrid1->setCurrentIndex(l->DBGrid1->model()->index(2, 0));
        clica(l->SpeedButton1);
        QCOMPARE(f->NumeroOrcAtual, q.numeros[2]);
        QCOMPARE(f->Edit2->text(), QStringLiteral("1234,57"));
        QCOMPARE(f->Memo1->toPlainText(), QStringLiteral("REFORMA %1\nPINTURA").arg(q.numeros[2]));
    }

    // "&Novo" closes the list and leaves the wizard as it was: number 0, no description and all
    // working tables empty.
    void novo() {
        CenarioOrcamentos c;
        exemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("ana"));
        clica(OrcamentosExisteForm1->SpeedButton2);
        CenarioOrcamentos::apagaPendentes();
        QVERIFY(!OrcamentosExisteForm1);
        QCOMPARE(f->NumeroOrcAtual, 0);
        QVERIFY(f->Memo1->toPlainText().isEmpty());
        for (db::Table* t : f->tabelasTrabalho())
            QVERIFY(t->isEmpty());
        // Leaving page 0 again lists the quotes again.
        clica(f->SpeedButton1);
        // Going back to page 0 and forward again picks the same client once more, so the list has
        // to open a second time.
        clica(f->SpeedButton2);
        QVERIFY(OrcamentosExisteForm1);
    }

    // Several rows highlighted; only the current row's quote goes, with all
    // its parts and its PDFs, and the list stays open on the others.
    void excluiSelecionado() {
        CenarioOrcamentos c;
        const Quotes q = exemplo();
        // The files must exist beforehand, or the count of 0 after the deletion would prove
        // nothing.
        pdfsDe(q.numeros);
        c.escolhe(QStringLiteral("ana"));
        TOrcamentosExisteForm1* l = OrcamentosExisteForm1;
        GradeDados* g = l->DBGrid1;
        g->setCurrentIndex(g->model()->index(0, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          g->visualRect(g->model()->index(2, 1)).center());
        // The order of the Ctrl+clicks matters. Rows 0, 2 and 1 end up highlighted, but the last
        // click makes row 1 current, so the quote to go is the middle one.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          g->visualRect(g->model()->index(1, 1)).center());
        QCOMPARE(g->selectionModel()->selectedRows().size(), 3);
        // The grid's current row and the query's current record must be the same one, as the
        // record is what the deletion is judged by below.
        QCOMPARE(MD->Query2.fieldByName(QStringLiteral("NumeroOrc")).asInteger(), q.numeros[1]);

        // Answers one confirmation with no. The second click on the button has no prepared answer
        // and its deletion goes through.
        c.roteiro.responde({false});
        clica(l->SpeedButton3);
        QCOMPARE(c.roteiro.textos(QStringLiteral("confirma")),
                 QStringList{QStringLiteral("Esta ação excluirá permanentemente o orçamento "
                                            "selecionado. Deseja continuar?")});
        // After the refusal the quote still has all its rows in the six tables.
        QCOMPARE(partes(q.numeros[1]), kPartesDeUm);

        clica(l->SpeedButton3);
        QCOMPARE(partes(q.numeros[1]), QVector<int>(6, 0));
        QCOMPARE(partes(q.numeros[0]), kPartesDeUm);
        QCOMPARE(partes(q.numeros[2]), kPartesDeUm);
        // The pointer is compared, not just tested for null, so a list that closed and opened
        // again as a new window would fail.
        QCOMPARE(OrcamentosExisteForm1, l);
        QCOMPARE(g->model()->rowCount(), 2);
        QCOMPARE(linhaDoNumero(q.numeros[1]), -1);
        QCOMPARE(pdfsPresentes(q.numeros[1]), 0);
        QCOMPARE(pdfsPresentes(q.numeros[0]), 2);
        QCOMPARE(pdfsPresentes(q.numeros[2]), 2);
    }

    // The database fails half-way through: nothing is deleted, the quote
    // stays listed, the error is shown.
    void exclusaoFalhaNoMeio() {
        CenarioOrcamentos c;
        const Quotes q = exemplo();
        pdfsDe(q.numeros);
        // Makes a DELETE on this one table fail with the given text. The quote's rows in the other
        // five tables can still be deleted, so only undoing those deletions leaves the quote
        // whole.
        Ambiente::criaFalha("OrcamentoMatContaCli", "DELETE", {}, "arquivo travado");
        c.escolhe(QStringLiteral("ana"));
        TOrcamentosExisteForm1* l = OrcamentosExisteForm1;
        l->DBGrid1->setCurrentIndex(l->DBGrid1->model()->index(1, 0));
        clica(l->SpeedButton3);
        const QStringList erros = c.roteiro.textos(QStringLiteral("erro"));
        QCOMPARE(erros.size(), 1);
        QVERIFY2(erros[0].contains(QLatin1String("arquivo travado")), qPrintable(erros[0]));
        QCOMPARE(partes(q.numeros[1]), kPartesDeUm);
        QCOMPARE(l->DBGrid1->model()->rowCount(), 3);
        QVERIFY(linhaDoNumero(q.numeros[1]) >= 0);
        // A database can take back its deletions but not a removed file, so both PDFs must still
        // be there when the deletion fails.
        QCOMPARE(pdfsPresentes(q.numeros[1]), 2);
    }

    // With every quote deleted, "&Selecione" does nothing and
    // "&Excluir Selecionado" reports the empty list.
    void listaEsvaziada() {
        CenarioOrcamentos c;
        exemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("ana"));
        TOrcamentosExisteForm1* l = OrcamentosExisteForm1;
        // No row is chosen between the clicks: after each deletion the list must have a current
        // row again for the next click to act on.
        for (int i = 0; i < 3; ++i)
            clica(l->SpeedButton3);
        QCOMPARE(l->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(gravados::conta("Orcamento", 0), 0);
        clica(l->SpeedButton1);
        QCOMPARE(OrcamentosExisteForm1, l);
        QCOMPARE(f->NumeroOrcAtual, 0);
        // Drops the messages recorded during the three deletions, so the check below sees only
        // what the next click says.
        c.roteiro.limpa();
        clica(l->SpeedButton3);
        QCOMPARE(
            c.roteiro.textos(QStringLiteral("erro")),
            QStringList{QStringLiteral("Operação não permitida: o conjunto de dados está vazio.")});
    }

    // A quote deleted elsewhere while listed (the client registry deletes a
    // client with its quotes): nothing is loaded, the list is read again.
    void excluidoEmOutroLugar() {
        CenarioOrcamentos c;
        const Quotes q = exemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("ana"));
        TOrcamentosExisteForm1* l = OrcamentosExisteForm1;
        l->DBGrid1->setCurrentIndex(l->DBGrid1->model()->index(0, 0));
        // Plain SQL deletes the quote behind the list's back, so the grid still shows the row when
        // "&Selecione" is clicked.
        db::Connection::execScript(kAliasRavelo, QStringLiteral("DELETE FROM Orcamento WHERE "
                                                                "NumeroOrc = %1;")
                                                     .arg(q.numeros[0]));
        clica(l->SpeedButton1);
        // textos without a kind returns the messages of every kind, so this also proves that
        // nothing else was shown.
        QCOMPARE(
            c.roteiro.textos(),
            QStringList{QStringLiteral("O orçamento n° %1 não existe mais.").arg(q.numeros[0])});
        QCOMPARE(f->NumeroOrcAtual, 0);
        QVERIFY(f->Table2.isEmpty());
        // The list stays open and has been read again: three rows less the deleted one.
        QCOMPARE(l->DBGrid1->model()->rowCount(), 2);
    }

    // The list goes with the wizard: closed, cancelled, or on to a client
    // without quotes.
    void fechaComOAssistente_data() {
        // The number picks the branch in the test below. Only 0 also ends the wizard itself.
        QTest::addColumn<int>("como");
        QTest::newRow("Esc no assistente") << 0;
        QTest::newRow("CANCELAR OPERACAO") << 1;
        QTest::newRow("outro cliente sem orcamentos") << 2;
    }
    void fechaComOAssistente() {
        QFETCH(int, como);
        CenarioOrcamentos c;
        exemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("ana"));
        QVERIFY(OrcamentosExisteForm1);
        if (como == 0) {
            // Esc is pressed in the description box, where a user would be typing, and has to
            // reach the wizard from there.
            f->Memo1->setFocus();
            QTest::keyClick(f->Memo1, Qt::Key_Escape);
        } else if (como == 1) {
            clica(f->SpeedButton4);
        } else {
            // Back to page 0, where another client can be picked. BRUNO has no quotes, so the old
            // list must go and no new one may come.
            clica(f->SpeedButton1);
            CenarioOrcamentos::digita(f->Edit1, "bruno");
            clica(f->SpeedButton2);
        }
        CenarioOrcamentos::apagaPendentes();
        QVERIFY(!OrcamentosExisteForm1);
        // Both sides are bools: for Esc the wizard must be gone (true and true), for the other two
        // cases it must still be there (false and false).
        QCOMPARE(OrcamentosForm1 == nullptr, como == 0);
    }

    // With the wizard and its list open, the tree opens no other module.
    void umModuloPorVez() {
        Ambiente amb;
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        QDir().mkpath(caminhos::configuracoes());
        QFile menu(caminhos::arquivoMenu());
        QVERIFY(menu.open(QIODevice::WriteOnly));
        // The tree positions used below count from 0 in this order: Clientes is 0 and Orcamentos
        // is 2.
        menu.write("Clientes\nE-mail\nOrcamentos\nEtiquetas\nBackup\nSuporte\n");
        // Closing writes out the buffered text, so the menu file is complete before the form is
        // built.
        menu.close();
        amb.abreMD();
        exemplo();
        RoteiroDialogos roteiro;
        {
            // The form lives in an inner block so that it is destroyed before the main area is
            // reset below, while the environment and the dialog script still exist.
            TMenuPrincipalForm1 form;
            registraModulos();
            form.show();
            // The clicks need the nodes' rectangles, which are reliable only once the window is on
            // screen and laid out.
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            clicaNo(form, 2);
            QVERIFY(OrcamentosForm1);
            QCOMPARE(OrcamentosForm1->moldura()->mdiArea(), form.MdiArea1);
            QTest::keyClicks(OrcamentosForm1->Edit1, "ana");
            clica(OrcamentosForm1->SpeedButton2);
            QVERIFY(OrcamentosExisteForm1);
            // The three are the main window, the wizard and the list. With the wizard closed the
            // count falls back to 1.
            QCOMPARE(form.janelasAbertas(), 3);
            clicaNo(form, 0);
            QVERIFY(!CadClientesForm1);
            clicaNo(form, 2); // its own node brings it to the front; no second wizard
            // The list doesn't count here: it is a window of its own, not a subwindow of the MDI
            // area.
            QCOMPARE(form.MdiArea1->subWindowList().size(), 1);

            OrcamentosForm1->fecha();
            CenarioOrcamentos::apagaPendentes();
            QVERIFY(!OrcamentosForm1);
            QVERIFY(!OrcamentosExisteForm1);
            QCOMPARE(form.janelasAbertas(), 1);
            // The same click that opened nothing before now opens the client registry, so it was
            // the open wizard that held it back.
            clicaNo(form, 0);
            QVERIFY(CadClientesForm1);
            CadClientesForm1->fecha();
            CenarioOrcamentos::apagaPendentes();
        }
        // The form and its MDI area no longer exist, so the pointer to that area must not outlive
        // them.
        defineAreaPrincipal(nullptr);
    }
};

RAVELO_TEST_MAIN(TesteOrcamentosExiste)
#include "tst_orcamentos_existe.moc"
