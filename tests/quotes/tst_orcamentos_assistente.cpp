// The quote wizard: search, page flow, buttons, numeric boxes, item lists and
// the working tables on disk, driven through its real widgets.
#include "CenarioOrcamentos.h"
#include "Principal.h"
#include "db/DataSet.h"

#include "Erro.h"

#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QStatusBar>

namespace {

// The clients get codes in this order, so JOAO PEREIRA is code 2. The texts overlap on purpose:
// JOSE begins one name and ends another, SILVA is inside a name and a trade name, and 12A begins a
// name and appears in two trade names.
void clientesDeExemplo() {
    registros::cliente(QStringLiteral("JOSE DA SILVA"), QStringLiteral("MOVEIS JOSE"));
    registros::cliente(QStringLiteral("JOAO PEREIRA"), QStringLiteral("CASA SILVANA"));
    registros::cliente(QStringLiteral("MARIA JOSE"), QStringLiteral("12A DECOR"));
    registros::cliente(QStringLiteral("12A ESTOFADOS"), QStringLiteral("ESTOFA"));
    registros::cliente(QStringLiteral("ANA LIMA"), QStringLiteral("X12AY"));
}

// A real mouse click, not a call to the slot, so a disabled button ignores it just as it would for
// the user.
void clica(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// Gives one "number|text" string per row, which lets a test check the numbering and the content of
// a list in one comparison.
QStringList itens(db::Table& t, const QString& campo) {
    return gravados::linhas(t, {QStringLiteral("NumeroLanc"), campo});
}

} // namespace

// Each test builds its own scenario, which supplies the database, the form and a script that
// records message boxes and answers questions. Helpers of the scenario take the form to a page,
// and the checks then read widgets, queries and working tables directly.
class TesteAssistente : public QObject {
    Q_OBJECT
private slots:
    void abreNaPesquisa() {
        CenarioOrcamentos c;
        QVERIFY(c.ok);
        TOrcamentosForm1* f = c.abre();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Orçamentos"));
        QCOMPARE(f->size(), QSize(989, 607));
        QCOMPARE(f->moldura()->pos(), QPoint(5, 5));
        QCOMPARE(CenarioOrcamentos::painel(f), QStringLiteral("PanelPesquisa"));
        // One digit per button, 1 when it is enabled. The second is AVANÇAR, so with no search
        // typed there is nothing to go on with.
        QCOMPARE(CenarioOrcamentos::botoes(f), QStringLiteral("0000"));
        QCOMPARE(f->textoStatus(), QString());
        QCOMPARE(QApplication::focusWidget(), f->Edit1);
        QCOMPARE(f->PanelPesquisa->palette().color(QPalette::Window), QColor(0xA6, 0xCA, 0xF0));
        QCOMPARE(f->SpeedButton2->text(), QStringLiteral("AVA&NÇAR"));
        QVERIFY(f->SpeedButton2->font().bold());
        QCOMPARE(f->MainMenu1->actions().size(), 2);
        QCOMPARE(f->Arquivo1->title(), QStringLiteral("&Arquivo"));
        QCOMPARE(f->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
        QCOMPARE(f->Clientes1->text(), QStringLiteral("C&lientes"));
        QCOMPARE(f->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Cód. Cliente"));
        // Opening the window creates no working table; the four files appear only when a client
        // has been chosen and page 1 is entered.
        QCOMPARE(CenarioOrcamentos::arquivosDeTrabalho(), 0);
    }

    // Names that begin with the text; trade names that contain it only when
    // no name does; a text without letters is a code.
    void pesquisa_data() {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QStringList>("nomes");
        QTest::addColumn<QString>("botoes");
        // MARIA JOSE contains the text but does not begin with it, so she is left out. The two
        // that match come in code order, not in alphabetical order.
        QTest::newRow("inicio do nome")
            << "jo" << QStringList{"JOSE DA SILVA", "JOAO PEREIRA"} << "0101";
        QTest::newRow("nome acha: fantasia nao e vista")
            << "jose" << QStringList{"JOSE DA SILVA"} << "0101";
        // No name begins with SILVA, so the trade names are tried and CASA SILVANA matches. JOSE
        // DA SILVA stays out: containing the text counts for trade names only.
        QTest::newRow("sem nome: fantasia contem")
            << "silva" << QStringList{"JOAO PEREIRA"} << "0101";
        // 12A DECOR and X12AY also contain the text, but one matching name is enough for trade
        // names not to be tried.
        QTest::newRow("12A comeca um nome") << "12a" << QStringList{"12A ESTOFADOS"} << "0101";
        // The extra Y rules out the name 12A ESTOFADOS, which leaves the trade name X12AY to be
        // found.
        QTest::newRow("12A so em fantasias") << "12ay" << QStringList{"ANA LIMA"} << "0101";
        QTest::newRow("codigo") << "123" << QStringList{} << "0000";
        // Without letters the text is compared with the client code, and the second client
        // registered has code 2.
        QTest::newRow("codigo existente") << "2" << QStringList{"JOAO PEREIRA"} << "0101";
        QTest::newRow("nada") << "xyz" << QStringList{} << "0000";
    }
    void pesquisa() {
        QFETCH(QString, teclas);
        QFETCH(QStringList, nomes);
        QFETCH(QString, botoes);
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.abre();
        // Every key released runs a search, so "12a" passes through the codes 1 and 12 before its
        // letter turns it into a name search.
        QTest::keyClicks(f->Edit1, teclas);
        QCOMPARE(f->Edit1->text(), teclas.toUpper());
        QCOMPARE(registros::nomes(MD->Query1), nomes);
        // The grid is checked apart from the query because it has its own model, which must have
        // followed the last search.
        QCOMPARE(f->DBGrid1->model()->rowCount(), nomes.size());
        QCOMPARE(CenarioOrcamentos::botoes(f), botoes);
        // Not finding a client is a normal result and shows no message, neither at the end nor for
        // the partial texts typed on the way.
        QVERIFY(c.roteiro.caixas.isEmpty());
    }

    void pesquisaEsvaziadaDesligaTudo() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.abre();
        QTest::keyClicks(f->Edit1, "jo");
        QCOMPARE(CenarioOrcamentos::botoes(f), QStringLiteral("0101"));
        // The first backspace leaves "J", which is still a search. The second leaves nothing, and
        // then the query is closed instead of being run with an empty text, which every name would
        // begin with.
        QTest::keyClick(f->Edit1, Qt::Key_Backspace);
        QTest::keyClick(f->Edit1, Qt::Key_Backspace);
        QVERIFY(!MD->Query1.active());
        QCOMPARE(f->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(CenarioOrcamentos::botoes(f), QStringLiteral("0000"));
    }

    // Two letters of a trade name: the search scans in slices from the event
    // loop; the key release must not read it all, and AVANÇAR comes on when
    // the scan finds the client.
    void pesquisaEmFatias() {
        RAVELO_SO_SQLITE(); // slice scans are the file engine's plan
        CenarioOrcamentos c;
        // The 40 fillers match neither letter by name nor by trade name, and the client wanted is
        // registered last, so the scan has to pass all of them before it finds anything.
        for (int i = 0; i < 40; ++i)
            registros::cliente(QStringLiteral("CLIENTE %1").arg(i), QStringLiteral("LOJA"));
        registros::cliente(QStringLiteral("ULTIMO"), QStringLiteral("KQ MOVEIS"));
        db::DataSet::setFixedScanSlice(4);
        // The slice size is a static setting shared by all data sets. The guard puts it back even
        // when a failing check returns early, so later tests do not scan in slices of 4.
        const auto volta = qScopeGuard([] { db::DataSet::setFixedScanSlice(0); });
        TOrcamentosForm1* f = c.abre();
        QTest::keyClicks(f->Edit1, "kq");
        // With slices of 4 against 41 clients the scan must still be running here; if it were
        // over, the key release would have read everything at once.
        QVERIFY(MD->Query1.scanning());
        QVERIFY(!f->SpeedButton2->isEnabled());
        // The retrying check runs the event loop between attempts, and that is where the remaining
        // slices are read.
        QTRY_VERIFY(!MD->Query1.scanning());
        QVERIFY(f->SpeedButton2->isEnabled());
        QCOMPARE(registros::nomes(MD->Query1), QStringList{QStringLiteral("ULTIMO")});
    }

    // Any key released searches again, an arrow too.
    void setaRepeteAPesquisa() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.abre();
        QTest::keyClicks(f->Edit1, "an");
        // Registered without the form knowing, so the grid still shows one row until something
        // makes it search again.
        registros::cliente(QStringLiteral("ANTONIO"));
        QCOMPARE(f->DBGrid1->model()->rowCount(), 1);
        // The arrow leaves the text as it is, which shows that the search follows the key release
        // and not a change of text.
        QTest::keyClick(f->Edit1, Qt::Key_Left);
        QCOMPARE(registros::nomes(MD->Query1), (QStringList{"ANA LIMA", "ANTONIO"}));
    }

    // A code that is no whole number: the error; no client to go on with.
    void codigoQueNaoENumero() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.abre();
        QTest::keyClicks(f->Edit1, "1");
        QCOMPARE(CenarioOrcamentos::botoes(f), QStringLiteral("0101"));
        // "1-" has no letters, so it is still taken as a code and fails to convert. The client
        // found for "1" must not stay selectable behind the error.
        QTest::keyClicks(f->Edit1, "-");
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")),
                 QStringList{QStringLiteral("'1-' não é um valor inteiro válido")});
        QCOMPARE(f->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(CenarioOrcamentos::botoes(f), QStringLiteral("0000"));
        // The error is reported and the window stays open.
        QVERIFY(OrcamentosForm1);
    }

    // The enabled buttons, the panel shown and the focus after each step.
    void fluxoDasPaginas() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.abre();
        // One step of the walk: the action to perform and the state expected right after it.
        struct Passo {
            const char* acao;
            const char* botoes;
            const char* painel;
            QWidget* foco;
        };
        // The description alone leaves AVANÇAR off (1001); the total turns it on (1101). On the
        // last page AVANÇAR goes off and the third button comes on (1011), and going back reverses
        // that.
        const QVector<Passo> passos = {
            {"busca", "0101", "PanelPesquisa", f->Edit1},
            {"avanca", "1001", "PanelServicos", f->Memo1},
            {"descricao", "1001", "PanelServicos", f->Memo1},
            {"total", "1101", "PanelServicos", f->Edit2},
            {"avanca", "1101", "PanelServicosExec", f->Edit3},
            {"avanca", "1101", "PanelMatUtilizado", f->Edit5},
            {"avanca", "1101", "PanelMatContCliente", f->Edit8},
            {"avanca", "1011", "PanelServExtras", f->Edit11},
            {"avanca", "1011", "PanelServExtras", f->Edit11}, // disabled: a click does nothing
            {"volta", "1101", "PanelMatContCliente", f->Edit8},
            {"volta", "1101", "PanelMatUtilizado", f->Edit5},
            {"volta", "1101", "PanelServicosExec", f->Edit3},
            {"volta", "1101", "PanelServicos", f->Memo1},
            {"volta", "0101", "PanelPesquisa", f->Edit1},
        };
        // Page number expected after each step, read by the same index as `passos`: the two lists
        // must keep the same length and order. Page 0 is the search and page 5 the extra services.
        const int paginas[] = {0, 1, 1, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0};
        int i = 0;
        for (const Passo& p : passos) {
            const QString acao = QLatin1String(p.acao);
            if (acao == QLatin1String("busca"))
                QTest::keyClicks(f->Edit1, "jos");
            else if (acao == QLatin1String("avanca"))
                clica(f->SpeedButton2);
            else if (acao == QLatin1String("volta"))
                clica(f->SpeedButton1);
            else if (acao == QLatin1String("descricao"))
                QTest::keyClicks(f->Memo1, "pintura");
            else if (acao == QLatin1String("total"))
                CenarioOrcamentos::digita(f->Edit2, "150");
            // Failure text such as "3 total": without it a failing check inside the loop would not
            // tell which step it belongs to.
            const QByteArray onde = QByteArray::number(i) + ' ' + p.acao;
            QVERIFY2(CenarioOrcamentos::botoes(f) == QLatin1String(p.botoes), onde);
            QVERIFY2(CenarioOrcamentos::painel(f) == QLatin1String(p.painel), onde);
            QVERIFY2(QApplication::focusWidget() == p.foco, onde);
            QVERIFY2(f->PaginaAtual == paginas[i], onde);
            ++i;
        }
        QCOMPARE(f->textoStatus(), QString()); // emptied by VOLTAR to page 0
        QVERIFY(c.roteiro.caixas.isEmpty());
    }

    // Each list page shows its own titles over the boxes and the grid.
    void titulosDasListas() {
        CenarioOrcamentos c;
        TOrcamentosForm1* f = c.abre();
        struct Pagina {
            QStringList rotulos; // label name, text, ...
            GradeDados* grade;
            QStringList colunas;
        };
        // The lists of services have no quantity, so they show two columns and the lists of
        // materials three.
        const QVector<Pagina> paginas = {
            {{"Label15", "Serviço(s) Executado(s)", "Label16", "Valor"},
             f->DBGrid2,
             {"Serviço Executado", "Valor"}},
            {{"Label17", "Material Utilizado", "Label18", "Qtde", "Label19", "Valor"},
             f->DBGrid3,
             {"Material Utilizado", "Quantidade", "Valor"}},
            {{"Label20", "Material por Conta do Cliente", "Label21", "Qtde", "Label22", "Valor"},
             f->DBGrid4,
             {"Material por Conta do Cliente", "Quantidade", "Valor"}},
            {{"Label23", "Serviços Extras", "Label24", "Valor"},
             f->DBGrid5,
             {"Serviços Extras", "Valor"}},
        };
        for (const Pagina& p : paginas) {
            // The labels are stored in pairs, name then text, hence the step of two. They are
            // found by object name, which works while their page is hidden.
            for (int i = 0; i < p.rotulos.size(); i += 2) {
                auto* l = f->findChild<QLabel*>(p.rotulos[i]);
                QVERIFY2(l, qPrintable(p.rotulos[i]));
                QCOMPARE(l->text(), p.rotulos[i + 1]);
            }
            QStringList colunas;
            for (int i = 0; i < p.grade->model()->columnCount(); ++i)
                colunas << p.grade->model()->headerData(i, Qt::Horizontal).toString();
            // Comparing whole lists checks the number and the order of the columns besides their
            // titles.
            QCOMPARE(colunas, p.colunas);
        }
    }

    void paginaUm() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("joao"));
        QCOMPARE(f->CodClienteAtual, 2);
        QCOMPARE(f->NomeClienteAtual, QStringLiteral("JOAO PEREIRA"));
        // Zero marks a quote that has no number yet.
        QCOMPARE(f->NumeroOrcAtual, 0);
        QCOMPARE(f->textoStatus(), QStringLiteral("Código do cliente: 2 | Cliente: JOAO PEREIRA"));
        QCOMPARE(f->MaskEdit1->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        QVERIFY(!f->MaskEdit1->isEnabled());
        // Typed text turns upper case in the description.
        QTest::keyClicks(f->Memo1, "troca de ");
        // Accented letters are sent as text with an unknown key code, so the conversion to upper
        // case must work on the text of the event and not on the key.
        for (const QString& letra : {QStringLiteral("ç"), QStringLiteral("ã"), QStringLiteral("o")})
            QTest::sendKeyEvent(QTest::Click, f->Memo1, Qt::Key_unknown, letra, Qt::NoModifier);
        QCOMPARE(f->Memo1->toPlainText(), QStringLiteral("TROCA DE ÇÃO"));
        // Text inserted in one piece takes a different path from typing and must come out in upper
        // case too.
        f->Memo1->insertPlainText(QStringLiteral("\ncolado"));
        QCOMPARE(f->Memo1->toPlainText(), QStringLiteral("TROCA DE ÇÃO\nCOLADO"));
    }

    // AVANÇAR needs both the description and the Total, typed in either
    // order, and goes off when the Total is emptied.
    void totalAntesDaDescricao() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        CenarioOrcamentos::digita(f->Edit2, "150");
        QVERIFY(!f->SpeedButton2->isEnabled());
        QTest::keyClicks(f->Memo1, "montagem");
        QVERIFY(f->SpeedButton2->isEnabled());
        f->Edit2->setFocus();
        // The total goes from "150" to "15" here, still something, so AVANÇAR stays on. The two
        // backspaces further down leave it empty, and only then does the button go off.
        QTest::keyClick(f->Edit2, Qt::Key_Backspace);
        QVERIFY(f->SpeedButton2->isEnabled());
        QTest::keyClick(f->Edit2, Qt::Key_Backspace);
        QTest::keyClick(f->Edit2, Qt::Key_Backspace);
        QCOMPARE(f->Edit2->text(), QString());
        QVERIFY(!f->SpeedButton2->isEnabled());
    }

    // The seven quantity and value boxes take digits, backspace, the decimal
    // separator and the keys that type nothing (Enter, the Ctrl short cuts);
    // letters, blanks and signs are refused with the message. A paste is
    // read as a number (tst_orcamentos_habitos has the table).
    void filtroNumerico_data() {
        // A key and its modifiers are stored as plain integers, because a column of test data
        // needs a type known to the meta-object system; the test casts them back.
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<QString>("texto"); // what the box holds after "12" and the key
        QTest::addColumn<QString>("mensagem");
        const QString letras = QStringLiteral("Não digite LETRAS nesse campo!");
        // The box holds "12" before each key, so the expected text shows whether the key was
        // added, replaced, ignored or took something away.
        QTest::newRow("digito") << int(Qt::Key_7) << 0 << "127"
                                << "";
        QTest::newRow("virgula") << int(Qt::Key_Comma) << 0 << "12,"
                                 << "";
        // A period gives the same result as the comma, which serves keypads that send a period as
        // their decimal key.
        QTest::newRow("ponto vira virgula") << int(Qt::Key_Period) << 0 << "12,"
                                            << "";
        QTest::newRow("retrocesso") << int(Qt::Key_Backspace) << 0 << "1"
                                    << "";
        QTest::newRow("seta") << int(Qt::Key_Left) << 0 << "12"
                              << "";
        QTest::newRow("letra") << int(Qt::Key_A) << 0 << "12" << letras;
        QTest::newRow("espaco") << int(Qt::Key_Space) << 0 << "12" << letras;
        // The minus sign is refused like a letter, so a negative number cannot be typed in these
        // boxes.
        QTest::newRow("menos") << int(Qt::Key_Minus) << 0 << "12" << letras;
        QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "12"
                               << "";
        QTest::newRow("colar letras")
            << int(Qt::Key_V) << int(Qt::ControlModifier) << "12"
            << "'ABC' não é um valor numérico: cole nesse campo apenas números, como 1234,56 ou "
               "1.234,56.";
        // Ctrl+C must pass although its key is a letter: no message, and the text stays "12".
        QTest::newRow("copiar") << int(Qt::Key_C) << int(Qt::ControlModifier) << "12"
                                << "";
    }
    void filtroNumerico() {
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        // This is the text that the Ctrl+V row pastes and that its message quotes.
        QApplication::clipboard()->setText(QStringLiteral("ABC"));
        for (QLineEdit* e : CenarioOrcamentos::caixasNumericas(f)) {
            // Each box on its own page, as the user reaches it.
            CenarioOrcamentos::mostraPaginaDe(f, e);
            // Emptied for each box, so the comparison below expects exactly one message or none
            // from this box alone.
            c.roteiro.limpa();
            e->setFocus();
            e->clear();
            QTest::keyClicks(e, "12");
            QTest::keyClick(e, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
            QVERIFY2(e->text() == texto, qPrintable(e->objectName() + ": " + e->text()));
            QCOMPARE(c.roteiro.textos(),
                     mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
            QVERIFY(OrcamentosForm1);
        }
    }

    void lancarEExcluirItens() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        CenarioOrcamentos::vaiPara(f, 3); // materials used
        QCOMPARE(QApplication::focusWidget(), f->Edit5);

        // Every box must hold something; blanks count as something.
        CenarioOrcamentos::digita(f->Edit5, "mdf");
        // Edit6, the quantity, is left empty. The refusal must add no row and keep what was typed,
        // so that the user only fills the gap.
        CenarioOrcamentos::digita(f->Edit7, "80");
        clica(f->BitBtn2);
        QCOMPARE(c.roteiro.textos(),
                 QStringList{QStringLiteral("É necessário preencher todos os campos!")});
        QCOMPARE(f->Edit5->text(), QStringLiteral("MDF"));
        QVERIFY(f->Table3.isEmpty());

        // Only the missing box is filled; the item goes in because the other two kept their text.
        CenarioOrcamentos::digita(f->Edit6, "2,5");
        clica(f->BitBtn2);
        QCOMPARE(QApplication::focusWidget(), f->Edit5);
        // Joined, the three texts are empty only if each box was cleared for the next item.
        QCOMPARE(f->Edit5->text() + f->Edit6->text() + f->Edit7->text(), QString());
        for (const char* nome : {"cola", "   "}) {
            CenarioOrcamentos::digita(f->Edit5, QLatin1String(nome));
            CenarioOrcamentos::digita(f->Edit6, "1");
            // Typed with a period, the value arrives in the box as "9,9" and is stored as that
            // decimal, not as 99.
            CenarioOrcamentos::digita(f->Edit7, "9.9");
            clica(f->BitBtn2);
        }
        QCOMPARE(gravados::linhas(f->Table3, {"NumeroLanc", "MaterialUtil", "Quantidade", "Valor"}),
                 (QStringList{"1|MDF|2,5|80", "2|COLA|1|9,9", "3|   |1|9,9"}));
        QCOMPARE(f->DBGrid3->model()->rowCount(), 3);
        QCOMPARE(f->DBGrid3->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Material Utilizado"));

        // The middle item goes; the others keep their numbers and a new item
        // takes a number never used in the list.
        c.roteiro.limpa();
        f->DBGrid3->setCurrentIndex(f->DBGrid3->model()->index(1, 0));
        // Only one answer is queued. The first click is refused and the three rows stay; the
        // second finds the queue empty and gets the scenario's default, which confirms.
        c.roteiro.responde({false});
        clica(f->SpeedButton6);
        QCOMPARE(c.roteiro.textos(QStringLiteral("confirma")),
                 QStringList{QStringLiteral("Confirma a Exclusão do Registro?")});
        QCOMPARE(f->Table3.recordCount(), 3);
        clica(f->SpeedButton6);
        QCOMPARE(itens(f->Table3, "MaterialUtil"), (QStringList{"1|MDF", "3|   "}));
        CenarioOrcamentos::digita(f->Edit5, "verniz");
        CenarioOrcamentos::digita(f->Edit6, "1");
        CenarioOrcamentos::digita(f->Edit7, "30");
        clica(f->BitBtn2);
        // The new item gets 4, one past the highest number. Counting rows instead would give 2 + 1
        // = 3, which the blank item already has.
        QCOMPARE(itens(f->Table3, "MaterialUtil"), (QStringList{"1|MDF", "3|   ", "4|VERNIZ"}));

        // Another list starts at 1; an empty list deletes nothing, asks nothing.
        clica(f->SpeedButton2);
        c.roteiro.limpa();
        clica(f->SpeedButton7);
        QVERIFY(c.roteiro.caixas.isEmpty());
        CenarioOrcamentos::digita(f->Edit8, "tecido");
        CenarioOrcamentos::digita(f->Edit9, "3");
        // Zero is a value like others: the rule is that the box holds something, not that the
        // amount is positive.
        CenarioOrcamentos::digita(f->Edit10, "0");
        clica(f->BitBtn3);
        QCOMPARE(itens(f->Table4, "MaterialContaCli"), QStringList{"1|TECIDO"});
    }

    // Text that is no number (pasted past the key filter): the conversion
    // error, no row, the boxes keep their text.
    void lancarValorQueNaoConverte() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        CenarioOrcamentos::vaiPara(f, 2);
        CenarioOrcamentos::digita(f->Edit3, "pintura");
        // setText does not pass through the key filter, which is how a text that no key could
        // produce gets into the box.
        f->Edit4->setText(QStringLiteral("12A"));
        clica(f->BitBtn1);
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")),
                 QStringList{QStringLiteral("'12A' não é um valor numérico válido")});
        QVERIFY(f->Table2.isEmpty());
        // The failed item must not leave the table in the middle of an insert, or the next attempt
        // would start from a half-filled row.
        QCOMPARE(f->Table2.state(), db::DataSet::State::Browse);
        QCOMPARE(f->Edit3->text(), QStringLiteral("PINTURA"));
        QCOMPARE(f->Edit4->text(), QStringLiteral("12A"));
        CenarioOrcamentos::digita(f->Edit4, "12,5");
        clica(f->BitBtn1);
        // The corrected item gets number 1, so the failed attempt used up no number.
        QCOMPARE(gravados::linhas(f->Table2, {"NumeroLanc", "ServicoExec", "Valor"}),
                 QStringList{"1|PINTURA|12,5"});
    }

    void descricaoLimitada() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        // Every description box stops where its field does: nothing is cut unseen.
        for (QLineEdit* e : {f->Edit3, f->Edit5, f->Edit8, f->Edit11})
            QCOMPARE(e->maxLength(), 120);
        CenarioOrcamentos::vaiPara(f, 3);
        f->Edit5->setFocus();
        // The box takes the first 120 letters and ignores the last five; the row checked below
        // then holds all 120 that the user could see.
        QTest::keyClicks(f->Edit5, QString(125, QLatin1Char('m')));
        QCOMPARE(f->Edit5->text().size(), 120);
        CenarioOrcamentos::digita(f->Edit6, "1");
        CenarioOrcamentos::digita(f->Edit7, "1");
        clica(f->BitBtn2);
        QCOMPARE(itens(f->Table3, "MaterialUtil"), QStringList{"1|" + QString(120, 'M')});
    }

    // The working tables exist on disk from page 1 until the quote is
    // cancelled or the window closes.
    void tabelasNoDisco() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        // One file for each of the four lists, made on entering page 1 even though no item has
        // been typed.
        QCOMPARE(CenarioOrcamentos::arquivosDeTrabalho(), 4);
        CenarioOrcamentos::vaiPara(f, 2);
        CenarioOrcamentos::digita(f->Edit3, "pintura");
        CenarioOrcamentos::digita(f->Edit4, "10");
        clica(f->BitBtn1);

        // First the question is answered with no: the page and the item already entered must both
        // survive.
        c.roteiro.responde({false});
        clica(f->SpeedButton4);
        QCOMPARE(c.roteiro.textos(QStringLiteral("confirma")),
                 QStringList{QStringLiteral(
                     "Ao CANCELAR A OPERAÇÃO, todo e qualquer lançamento novo ou correção não "
                     "será gravada.\n\nConfirma o CANCELAMENTO DA OPERAÇÃO?")});
        QCOMPARE(f->PaginaAtual, 2);
        QCOMPARE(f->Table2.recordCount(), 1);

        // With no answer queued the question is confirmed, and the quote is dropped: boxes
        // cleared, query closed, files removed, focus back on the search.
        clica(f->SpeedButton4);
        QCOMPARE(f->PaginaAtual, 0);
        QCOMPARE(CenarioOrcamentos::painel(f), QStringLiteral("PanelPesquisa"));
        QCOMPARE(CenarioOrcamentos::botoes(f), QStringLiteral("0000"));
        QCOMPARE(f->Edit1->text() + f->Edit3->text() + f->Memo1->toPlainText(), QString());
        QVERIFY(!MD->Query1.active());
        QCOMPARE(CenarioOrcamentos::arquivosDeTrabalho(), 0);
        QCOMPARE(QApplication::focusWidget(), f->Edit1);

        // The same window is used again after a cancel. It makes new files, and the item entered
        // before must not come back in them.
        c.escolhe(QStringLiteral("jo"));
        QCOMPARE(CenarioOrcamentos::arquivosDeTrabalho(), 4);
        QVERIFY(f->Table2.isEmpty());
        QTest::keyClick(f->Memo1, Qt::Key_Escape);
        // Closing only schedules the deletion of the window. Once the pending deletions have run,
        // `f` points to nothing, so what follows asks the global pointer instead.
        CenarioOrcamentos::apagaPendentes();
        QVERIFY(!OrcamentosForm1);
        QCOMPARE(CenarioOrcamentos::arquivosDeTrabalho(), 0);
        QVERIFY(!MD->Query1.active());
        QVERIFY(!MD->Query2.active());
        // Looks at the whole folder and not just at the four names, so a journal or other side
        // file left behind would fail here as well.
        QCOMPARE(QDir(caminhos::tmp()).entryList(QDir::Files), QStringList());
    }

    // Esc anywhere, or "&Sair", closes at once without a question.
    void fechaNaHora_data() {
        QTest::addColumn<int>("onde");
        QTest::newRow("Esc na descricao") << 0;
        QTest::newRow("Esc num campo numerico") << 1;
        QTest::newRow("Esc na grade") << 2;
        QTest::newRow("Sair") << 3;
    }
    void fechaNaHora() {
        QFETCH(int, onde);
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        QTest::keyClicks(f->Memo1, "nao gravado");
        CenarioOrcamentos::vaiPara(f, 2);
        // The walk to page 2 left the description hidden, so this case goes back one page before
        // pressing Esc in it.
        if (onde == 0) {
            clica(f->SpeedButton1);
            QTest::keyClick(f->Memo1, Qt::Key_Escape);
        } else if (onde == 1) {
            QTest::keyClick(f->Edit4, Qt::Key_Escape);
        } else if (onde == 2) {
            // The grid gets the focus first, so that Esc arrives while a widget with key handling
            // of its own is active.
            f->DBGrid2->setFocus();
            QTest::keyClick(f->DBGrid2, Qt::Key_Escape);
        } else {
            f->Sair1->trigger();
        }
        CenarioOrcamentos::apagaPendentes();
        QVERIFY(!OrcamentosForm1);
        // The description typed above is lost without a question: closing the window is not the
        // same as the cancel button, which asks.
        QVERIFY(c.roteiro.caixas.isEmpty());
        QCOMPARE(CenarioOrcamentos::arquivosDeTrabalho(), 0);
    }

    // Leaving page 0 again starts the quote over, whatever it held.
    void voltarAoInicioRecomeca() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        QTest::keyClicks(f->Memo1, "descricao");
        CenarioOrcamentos::digita(f->Edit2, "99");
        // The date box is disabled for the user, so the test sets an old date from code to see
        // whether the restart brings today's date back.
        f->MaskEdit1->setText(QStringLiteral("01/01/2020"));
        clica(f->SpeedButton2);
        CenarioOrcamentos::digita(f->Edit3, "servico");
        CenarioOrcamentos::digita(f->Edit4, "1");
        clica(f->BitBtn1);
        // Left in the box without being added, so that the restart is checked for loose text as
        // well as for stored items.
        CenarioOrcamentos::digita(f->Edit3, "meio digitado");
        clica(f->SpeedButton2);
        CenarioOrcamentos::digita(f->Edit5, "x");
        CenarioOrcamentos::digita(f->Edit6, "1");
        CenarioOrcamentos::digita(f->Edit7, "1");
        clica(f->BitBtn2);
        f->NumeroOrcAtual = 12; // as if a stored quote had been loaded
        // Three steps back lead from page 3 to page 0.
        for (int i = 0; i < 3; ++i)
            clica(f->SpeedButton1);
        QCOMPARE(f->PaginaAtual, 0);
        QCOMPARE(f->Table3.recordCount(), 1); // VOLTAR clears nothing
        // The second row found for "jo" is JOAO PEREIRA, so the restart must also replace the
        // first client, not just empty the boxes.
        f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(1, 0));
        clica(f->SpeedButton2);
        QCOMPARE(f->NomeClienteAtual, QStringLiteral("JOAO PEREIRA"));
        QCOMPARE(f->NumeroOrcAtual, 0);
        QCOMPARE(f->Memo1->toPlainText() + f->Edit2->text() + f->Edit3->text() + f->Edit4->text(),
                 QString());
        QCOMPARE(f->MaskEdit1->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        // The tables must be open as well as empty, because the new quote adds its items to them
        // straight away.
        for (db::Table* t : f->tabelasTrabalho())
            QVERIFY(t->active() && t->isEmpty());
        QCOMPARE(f->DBGrid2->model()->rowCount(), 0);
    }

    // Files a crash left in the TMP folder do not stop the next quote.
    void restosDeUmaQueda() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        // The folder may not exist yet, as no quote has been started in this scenario, and opening
        // a file does not create it.
        QDir().mkpath(caminhos::tmp());
        for (const ListaOrcamento& l : listasOrcamento()) {
            QFile lixo(caminhos::tabelaTrabalho(l.arquivo));
            QVERIFY(lixo.open(QIODevice::WriteOnly));
            // These bytes are no valid table, so the quote can only start if the leftover is
            // deleted and not opened.
            lixo.write(QByteArray(700, '\x7f'));
            // SQLite looks for a journal of this name beside a database file. One left from a
            // crash must go together with its table, or it could be applied to the new one.
            QFile diario(caminhos::tabelaTrabalho(l.arquivo) + QStringLiteral("-journal"));
            QVERIFY(diario.open(QIODevice::WriteOnly));
            diario.write(QByteArray(512, 'j'));
        }
        TOrcamentosForm1* f = c.abre();
        QCOMPARE(CenarioOrcamentos::arquivosDeTrabalho(), 0); // the opening cleared them
        c.escolhe(QStringLiteral("jo"));
        QVERIFY(c.roteiro.caixas.isEmpty());
        CenarioOrcamentos::vaiPara(f, 2);
        CenarioOrcamentos::digita(f->Edit3, "pintura");
        CenarioOrcamentos::digita(f->Edit4, "10");
        clica(f->BitBtn1);
        // Number 1 shows that the list started from an empty table and that the new file takes
        // rows normally.
        QCOMPARE(itens(f->Table2, "ServicoExec"), QStringList{"1|PINTURA"});
    }

    // The client registry, opened from "C&lientes", reruns and closes Query1:
    // the quote keeps its client.
    void clienteEscolhidoFica() {
        CenarioOrcamentos c;
        clientesDeExemplo();
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("joao"));
        // Kept from before the registry opens, to be compared with the status after Query1 has
        // been used by another window.
        const QString status = f->textoStatus();
        f->Clientes1->trigger();
        QVERIFY(CadClientesForm1);
        QTest::mouseClick(CadClientesForm1->SpeedButton5, Qt::LeftButton);
        QVERIFY(LocalizarClientesForm1);
        // A different client is searched for and accepted there, so a quote that read its client
        // from the shared query would now show MARIA JOSE or nothing.
        QTest::keyClicks(LocalizarClientesForm1->Edit1, "maria");
        QTest::mouseClick(LocalizarClientesForm1->BitBtn2, Qt::LeftButton);
        CenarioOrcamentos::apagaPendentes();
        QCOMPARE(CadClientesForm1->Edit1->text(), QStringLiteral("MARIA JOSE"));
        f->Clientes1->trigger(); // open already: brought to the front
        CadClientesForm1->fecha();
        CenarioOrcamentos::apagaPendentes();
        QVERIFY(!CadClientesForm1);
        QVERIFY(!MD->Query1.active());
        QCOMPARE(f->CodClienteAtual, 2);
        QCOMPARE(f->NomeClienteAtual, QStringLiteral("JOAO PEREIRA"));
        QCOMPARE(f->textoStatus(), status);
        // Builds the status text again while Query1 is closed; getting the same text proves that
        // it comes from the form's own fields.
        f->MostraStatus();
        QCOMPARE(f->textoStatus(), status);
    }
};

RAVELO_TEST_MAIN(TesteAssistente)
#include "tst_orcamentos_assistente.moc"
