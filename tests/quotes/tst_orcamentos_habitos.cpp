// The quote desk's habits in the wizard and the open-quotes list, driven
// with keys and clicks: numbers as Brazilians write and paste them, money in
// the grids as "0.00", the whole wizard from the keyboard, the sum of the
// items beside the Total and the quote's PDF opened in the desktop's viewer.
#include "CapturaUrls.h"
#include "CenarioOrcamentos.h"
#include "Principal.h"

#include "data/Caminhos.h"
#include "quotes/TabelasTrabalho.h"

#include <QClipboard>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

namespace {

// Shown for a refused key of any kind: the table below expects it for a letter, a space and a
// minus sign.
const QString kLetras = QStringLiteral("Não digite LETRAS nesse campo!");

// The message quotes the clipboard's text just as it was, so the tests pass the same string they
// put on the clipboard.
QString recusaColagem(const QString& colado) {
    return QStringLiteral("'%1' não é um valor numérico: cole nesse campo apenas números, como "
                          "1234,56 ou 1.234,56.")
        .arg(colado);
}

void clica(QPushButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// One key of a sequence: "^A" is Ctrl+A, "S+Ins" Shift+Insert, "KP." the
// keypad's point, names for the keys that type nothing, else the text typed.
void tecla(QWidget* w, const QString& t) {
    // Space needs a name because the sequences are split at spaces. A key without a name here
    // would be typed out letter by letter by the last branch.
    static const QHash<QString, Qt::Key> nomes = {
        {"Home", Qt::Key_Home},   {"End", Qt::Key_End},     {"Enter", Qt::Key_Return},
        {"Left", Qt::Key_Left},   {"Del", Qt::Key_Delete},  {"Bksp", Qt::Key_Backspace},
        {"Space", Qt::Key_Space}, {"Minus", Qt::Key_Minus},
    };
    // Qt's codes for the letter keys equal the capital letters' character codes, so "^V" gives
    // Qt::Key_V. A small letter after the "^" would not name the right key.
    if (t.startsWith(QLatin1Char('^')))
        QTest::keyClick(w, Qt::Key(t.at(1).unicode()), Qt::ControlModifier);
    else if (t == QLatin1String("S+Ins"))
        QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
    else if (t == QLatin1String("S+Home"))
        QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier);
    else if (t == QLatin1String("KP."))
        QTest::keyClick(w, Qt::Key_Period, Qt::KeypadModifier);
    else if (nomes.contains(t))
        QTest::keyClick(w, nomes.value(t));
    else
        QTest::keyClicks(w, t);
}

// What a grid cell shows: its delegate's text.
QString mostrado(QAbstractItemView* grade, int linha, int coluna) {
    const QModelIndex i = grade->model()->index(linha, coluna);
    // The delegate turns the number into the text on screen, for example 3450 into "3450,00". With
    // another kind of delegate the model's own text is returned.
    auto* d = qobject_cast<QStyledItemDelegate*>(grade->itemDelegateForIndex(i));
    return d ? d->displayText(i.data(), QLocale()) : i.data().toString();
}

// The column from top to bottom as displayed, so one comparison covers the number of rows, their
// order and their format.
QStringList coluna(QAbstractItemView* grade, int c) {
    QStringList r;
    for (int i = 0; i < grade->model()->rowCount(); ++i)
        r << mostrado(grade, i, c);
    return r;
}

void pastasDoPdf(CenarioOrcamentos& c) {
    // Set before the folders are asked for, so that they are looked up with the scenario's own
    // settings file. The variable stays set for the rest of the process.
    qputenv("RAVELO_CONFIG", c.amb.arquivoConfiguracao().toUtf8());
    for (const QString& p : caminhos::pastasRaiz())
        QDir().mkpath(p);
}

void criaPdf(int numero) {
    // The folder has to exist already, which is what pastasDoPdf sees to: opening for writing
    // creates the file but not its folder.
    QFile f(caminhos::pdfOrcamento(numero));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
}

// An Alt letter typed where the focus is; a button answers it with an
// animated click, a moment later.
void alt(Qt::Key k) {
    // The key goes to the widget with the focus, so a test that has just changed page or clicked
    // elsewhere must first put the focus inside the wizard.
    QTest::keyClick(QApplication::focusWidget(), k, Qt::AltModifier);
}

// A picture of the window once its grids' columns have fitted their rows
// (they do it from the event loop).
bool foto(QWidget* janela, const QString& arquivo) {
    QTest::qWait(50);
    // The result is false when the picture can't be written, for instance because the folder is
    // missing. The callers wrap it in QVERIFY for that reason.
    return janela->grab().save(arquivo);
}

bool linhaVisivel(QTableView* grade, int linha) {
    // The whole cell must lie inside the viewport, so a row cut off at the bottom edge counts as
    // not visible.
    const QRect r = grade->visualRect(grade->model()->index(linha, 0));
    return r.isValid() && grade->viewport()->rect().contains(r);
}

} // namespace

// The tests drive the real widgets with key and mouse events and read back what the user would
// see. Results that arrive through the event loop are awaited with the QTRY macros, immediate ones
// are compared directly.
class TesteHabitos : public QObject {
    Q_OBJECT
private slots:
    // Every quantity and value box: key sequences, what the clipboard holds
    // before them, what the box holds after, the clipboard after and the
    // messages shown.
    void teclasNasCaixasNumericas_data() {
        // A sequence is split at spaces and each piece handed to tecla. The clipboard is compared
        // afterwards as well, because a paste must leave it untouched while copy and cut must
        // change it.
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("areaDepois");
        QTest::addColumn<QStringList>("mensagens");
        const QStringList nada;
        QTest::newRow("ponto vira virgula") << "1 2 . 5"
                                            << ""
                                            << "12,5"
                                            << "" << nada;
        QTest::newRow("ponto do teclado numerico") << "1 2 KP. 5"
                                                   << ""
                                                   << "12,5"
                                                   << "" << nada;
        // Typing knows nothing of thousands: each point becomes a comma as it is typed, even when
        // the result "1,234,56" is no number. Only a paste is interpreted as a whole.
        QTest::newRow("digitado continua a regra") << "1 . 2 3 4 , 5 6"
                                                   << ""
                                                   << "1,234,56"
                                                   << "" << nada;
        // With both marks present the last one is the decimal mark: the point is dropped and the
        // comma stays.
        QTest::newRow("colar 1.234,56") << "^V"
                                        << "1.234,56"
                                        << "1234,56"
                                        << "1.234,56" << nada;
        QTest::newRow("colar R$ 1.234,56") << "^V"
                                           << "R$ 1.234,56"
                                           << "1234,56"
                                           << "R$ 1.234,56" << nada;
        // The same rule the other way round: the point comes last, so it becomes the decimal comma
        // and the comma before it is dropped.
        QTest::newRow("colar 1,234.56") << "^V"
                                        << "1,234.56"
                                        << "1234,56"
                                        << "1,234.56" << nada;
        // A mark that occurs twice can't be a decimal mark, so both points are taken as thousands.
        QTest::newRow("colar 1.234.567") << "^V"
                                         << "1.234.567"
                                         << "1234567"
                                         << "1.234.567" << nada;
        // A single point followed by exactly three digits is read as thousands, so this gives 1234
        // and not 1,234. Compare "12.5" and "0.500" below.
        QTest::newRow("colar 1.234") << "^V"
                                     << "1.234"
                                     << "1234"
                                     << "1.234" << nada;
        // One digit after the point can't be a group of thousands, so the point is the decimal
        // mark.
        QTest::newRow("colar 12.5") << "^V"
                                    << "12.5"
                                    << "12,5"
                                    << "12.5" << nada;
        // Three digits follow the point, but no grouped number starts with a lone 0, so this is a
        // decimal. The zeros at the end are kept.
        QTest::newRow("colar 0.500") << "^V"
                                     << "0.500"
                                     << "0,500"
                                     << "0.500" << nada;
        // Spaces and the line break around a copied cell are dropped from the box's text and stay
        // on the clipboard.
        QTest::newRow("colar com espacos") << "^V"
                                           << " 80,00\n"
                                           << "80,00"
                                           << " 80,00\n"
                                           << nada;
        QTest::newRow("Shift+Insert cola") << "S+Ins"
                                           << "1.234,56"
                                           << "1234,56"
                                           << "1.234,56" << nada;
        // The paste goes in at the cursor, before the 12, and does not replace what is there.
        QTest::newRow("colar no inicio") << "1 2 Home ^V"
                                         << "3"
                                         << "312"
                                         << "3" << nada;
        // A refused paste leaves the box as it was, and the message quotes the text that was
        // refused.
        QTest::newRow("colar letras") << "1 ^V"
                                      << "abc"
                                      << "1"
                                      << "abc" << QStringList{recusaColagem("abc")};
        // The minus sign is refused in a paste just as it is when typed, though here the message
        // is the one about pasting.
        QTest::newRow("colar negativo") << "^V"
                                        << "-5"
                                        << ""
                                        << "-5" << QStringList{recusaColagem("-5")};
        // The groups after the points have two digits and one, so the points are neither thousands
        // nor a decimal mark and the text is refused.
        QTest::newRow("colar marcas fora do lugar")
            << "^V"
            << "1.23.4"
            << ""
            << "1.23.4" << QStringList{recusaColagem("1.23.4")};
        QTest::newRow("Ctrl+A e digitar substitui") << "1 2 ^A 7"
                                                    << ""
                                                    << "7"
                                                    << "" << nada;
        // The clipboard starts with "x", so finding "12,5" there proves that the copy took place.
        QTest::newRow("Ctrl+A Ctrl+C copia") << "1 2 , 5 ^A ^C"
                                             << "x"
                                             << "12,5"
                                             << "12,5" << nada;
        QTest::newRow("Ctrl+X recorta") << "1 2 ^A ^X"
                                        << "x"
                                        << ""
                                        << "12" << nada;
        // One undo takes back both digits, as they were typed without a break.
        QTest::newRow("Ctrl+Z desfaz") << "1 2 ^Z"
                                       << ""
                                       << ""
                                       << "" << nada;
        // 12 becomes 312 with the cursor at the start, then 3124 with it at the end.
        QTest::newRow("Home e End") << "1 2 Home 3 End 4"
                                    << ""
                                    << "3124"
                                    << "" << nada;
        QTest::newRow("Shift+Home seleciona") << "1 2 S+Home 5"
                                              << ""
                                              << "5"
                                              << "" << nada;
        QTest::newRow("Delete") << "1 2 Home Del"
                                << ""
                                << "2"
                                << "" << nada;
        // Enter changes nothing in the box. The focus check at the end of the test also requires
        // that it doesn't move on to another box.
        QTest::newRow("Enter") << "1 2 Enter"
                               << ""
                               << "12"
                               << "" << nada;
        QTest::newRow("letra") << "1 a"
                               << ""
                               << "1"
                               << "" << QStringList{kLetras};
        // A typed space is refused with a message, unlike the spaces around a pasted number, which
        // are dropped quietly.
        QTest::newRow("espaco") << "1 Space"
                                << ""
                                << "1"
                                << "" << QStringList{kLetras};
        QTest::newRow("menos") << "1 Minus"
                               << ""
                               << "1"
                               << "" << QStringList{kLetras};
    }
    void teclasNasCaixasNumericas() {
        QFETCH(QString, teclas);
        QFETCH(QString, area);
        QFETCH(QString, texto);
        QFETCH(QString, areaDepois);
        QFETCH(QStringList, mensagens);
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        for (QLineEdit* e : CenarioOrcamentos::caixasNumericas(f)) {
            // A box on a hidden page can't take the focus, so its page has to be shown first.
            CenarioOrcamentos::mostraPaginaDe(f, e);
            // Set again for each box, because the copy and cut rows change the clipboard while
            // testing the box before.
            QApplication::clipboard()->setText(area);
            // Comes after the change of page, so that a message shown on the way is not counted as
            // the box's own.
            c.roteiro.limpa();
            e->setFocus();
            e->clear();
            for (const QString& t : teclas.split(QLatin1Char(' ')))
                tecla(e, t);
            // The box's name goes into both sides of the comparison, so a failure tells which of
            // the boxes it was.
            const QString nome = e->objectName() + QStringLiteral(": ");
            QCOMPARE(nome + e->text(), nome + texto);
            QCOMPARE(nome + QApplication::clipboard()->text(), nome + areaDepois);
            QCOMPARE(c.roteiro.textos(), mensagens);
            // Neither a key nor a message box may take the focus away from the box the user is
            // typing in.
            QCOMPARE(QApplication::focusWidget(), e);
        }
    }

    // The box's menu (right click) pastes the way Ctrl+V does.
    void colarPeloMenu() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        QApplication::clipboard()->setText(QStringLiteral("R$ 1.234,56"));
        f->Edit2->setFocus();
        QStringList itens;
        // Queued before the click, because the click may not return until the menu closes. The
        // timer then runs with the menu already up. If no popup is open, nothing is pasted and the
        // wait for the text below fails.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions()) {
                // The loop goes on after the paste, so itens ends up with the texts of all the
                // entries, "Selecionar &tudo" included.
                itens << a->text();
                if (a->text() == QLatin1String("Co&lar")) {
                    // The menu is closed before its action runs, as it would be when a user picks
                    // the entry.
                    menu->close();
                    a->trigger();
                }
            }
            // Also closes a menu in which the entry was not found, which would otherwise stay open
            // and hold up the test.
            menu->close();
        });
        // A right click through the window, as the desktop delivers it.
        QWidget* janela = f->window();
        // The event is sent to the native window, so the position has to be mapped from the box to
        // the window's coordinates.
        QTest::mouseClick(janela->windowHandle(), Qt::RightButton, {},
                          f->Edit2->mapTo(janela, f->Edit2->rect().center()));
        QTRY_COMPARE(f->Edit2->text(), QStringLiteral("1234,56"));
        QVERIFY(itens.contains(QStringLiteral("Selecionar &tudo")));
        QVERIFY(c.roteiro.caixas.isEmpty());
    }

    // A Total that is no number is told, naming the box, when the box is
    // left; CONCLUIR names it too and stores nothing.
    void totalRuimAoSair() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        QTest::keyClicks(f->Memo1, "montagem");
        f->Edit2->setFocus();
        QTest::keyClicks(f->Edit2, "1.234,56"); // typed: both marks become commas
        QCOMPARE(f->Edit2->text(), QStringLiteral("1,234,56"));
        // Forgets anything said so far, so that the one message awaited below can only come from
        // leaving the box.
        c.roteiro.limpa();
        QTest::keyClick(f->Edit2, Qt::Key_Tab);
        QVERIFY(!f->Edit2->hasFocus());
        const QString aviso = QStringLiteral(
            "O Total '1,234,56' não é um valor numérico válido. Corrija-o antes de CONCLUIR.");
        // Awaited and not compared at once, since the message may come only after the focus has
        // already moved.
        QTRY_COMPARE(c.roteiro.textos(), QStringList{aviso});

        // Leaving a good Total says nothing.
        CenarioOrcamentos::digita(f->Edit2, "1234,56");
        c.roteiro.limpa();
        QTest::keyClick(f->Edit2, Qt::Key_Tab);
        // The absence of a message can't be awaited with QTRY, so a short turn of the event loop
        // gives a late one the chance to appear.
        QTest::qWait(20);
        QVERIFY(c.roteiro.caixas.isEmpty());

        // A bad Total reaching CONCLUIR: named, nothing stored.
        CenarioOrcamentos::digita(f->Edit2, "12,,5");
        // Moving to page 5 leaves the box with a bad Total, so the messages are cleared once more
        // before CONCLUIR is clicked.
        CenarioOrcamentos::vaiPara(f, 5);
        c.roteiro.limpa();
        clica(f->SpeedButton3);
        // The wording differs from the one on leaving the box: from page 5 the user has to be told
        // which page holds the Total and how to get back to it.
        QCOMPARE(c.roteiro.textos(),
                 QStringList{QStringLiteral(
                     "O Total '12,,5' não é um valor numérico válido. Corrija-o na página da "
                     "Descrição dos Serviços (VOLTAR) e use CONCLUIR de novo.")});
        QCOMPARE(gravados::conta(QStringLiteral("Orcamento"), 1), 0);
        // The wizard has not taken a number either, so the quote still counts as a new one.
        QCOMPARE(f->NumeroOrcAtual, 0);
    }

    // The Total typed before the description: AVANÇAR comes on with the
    // description, and a hint tells what it waits for while it is off.
    void avancarEmQualquerOrdem() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        QVERIFY(!f->SpeedButton2->isEnabled());
        QVERIFY(f->LabelAvisoAvancar->isVisible());
        QCOMPARE(f->LabelAvisoAvancar->text(),
                 QStringLiteral("Preencha a Descrição dos Serviços e o Total para AVANÇAR."));
        CenarioOrcamentos::digita(f->Edit2, "150");
        // The Total alone is not enough: the button stays off until the description has text too.
        QVERIFY(!f->SpeedButton2->isEnabled());
        f->Memo1->setFocus();
        QTest::keyClicks(f->Memo1, "m");
        QVERIFY(f->SpeedButton2->isEnabled());
        QVERIFY(!f->LabelAvisoAvancar->isVisible());
        // Deleting the only letter empties the description, so the button has to go off again and
        // the hint come back.
        QTest::keyClick(f->Memo1, Qt::Key_Backspace);
        QVERIFY(!f->SpeedButton2->isEnabled());
        QVERIFY(f->LabelAvisoAvancar->isVisible());
    }

    // Money in the four item grids as "0.00", quantities in their shortest
    // decimal form and never in exponent form.
    void gradesMostramValores() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        // The boxes, button and grid of one page of items. quantidade is null on the two pages of
        // services, which have no quantity.
        struct Pagina {
            QLineEdit* descricao;
            QLineEdit* quantidade;
            QLineEdit* valor;
            QPushButton* lancar;
            GradeDados* grade;
        };
        // In the order of pages 2 to 5, because the loop below reaches each page by clicking
        // AVANÇAR on the one before.
        const Pagina paginas[] = {{f->Edit3, nullptr, f->Edit4, f->BitBtn1, f->DBGrid2},
                                  {f->Edit5, f->Edit6, f->Edit7, f->BitBtn2, f->DBGrid3},
                                  {f->Edit8, f->Edit9, f->Edit10, f->BitBtn3, f->DBGrid4},
                                  {f->Edit11, nullptr, f->Edit12, f->BitBtn4, f->DBGrid5}};
        // These try the padding and the rounding: 480,5 becomes "480,50", 3450 becomes "3450,00",
        // 0,1 becomes "0,10" and 1234567,891 becomes "1234567,89".
        const QStringList valores = {"480,5", "3450", "0,1", "1234567,891"};
        // Used with valores by index, so both lists need the same length. The very small and the
        // very large number are ones that a general number format would write with an exponent,
        // like 1e-07 and 1e+20.
        const QStringList quantidades = {"2,5", "0,0000001", "3", "100000000000000000000"};
        CenarioOrcamentos::vaiPara(f, 2);
        for (const Pagina& p : paginas) {
            for (int i = 0; i < valores.size(); ++i) {
                CenarioOrcamentos::digita(p.descricao, "item");
                if (p.quantidade)
                    CenarioOrcamentos::digita(p.quantidade, quantidades[i]);
                CenarioOrcamentos::digita(p.valor, valores[i]);
                clica(p.lancar);
            }
            // Column 0 is the description. The value is in column 2 where a quantity stands
            // between them, else in column 1.
            const int colunaValor = p.quantidade ? 2 : 1;
            QCOMPARE(coluna(p.grade, colunaValor),
                     (QStringList{"480,50", "3450,00", "0,10", "1234567,89"}));
            if (p.quantidade)
                QCOMPARE(coluna(p.grade, 1),
                         (QStringList{"2,5", "0,0000001", "3", "100000000000000000000"}));
            // Page 5 is the last one, so there is nothing to move on to after the fourth grid.
            if (f->PaginaAtual < 5)
                clica(f->SpeedButton2);
        }
        QVERIFY(c.roteiro.caixas.isEmpty());
    }

    // The money column is as wide as the text it shows, cents included.
    void valorCabeNaColuna() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        CenarioOrcamentos::vaiPara(f, 2);
        CenarioOrcamentos::digita(f->Edit3, "frete");
        // The number itself is shorter than what is shown: a column fitted to "3450" would cut off
        // the ",00" that the delegate adds.
        CenarioOrcamentos::digita(f->Edit4, "3450");
        clica(f->BitBtn1);
        QCOMPARE(mostrado(f->DBGrid2, 0, 1), QStringLiteral("3450,00"));
        // Measured with the grid's own font, so the check holds whatever font the system uses. The
        // column must be at least 8 pixels wider than the bare text.
        const int largura = f->DBGrid2->fontMetrics().horizontalAdvance(QStringLiteral("3450,00"));
        QTRY_VERIFY2(
            f->DBGrid2->columnWidth(1) >= largura + 8,
            qPrintable(QStringLiteral("%1 para %2").arg(f->DBGrid2->columnWidth(1)).arg(largura)));
    }

    void listaEmAbertoMostraTotaisComCentavos() {
        CenarioOrcamentos c;
        const int cod = registros::cliente(QStringLiteral("ANA LIMA"));
        // 0.125 has an exact binary form, so it is a true half cent, and the expected "0,13" shows
        // that halves are rounded up and not to the even digit.
        for (double total : {480.5, 3450.0, 0.125})
            gravados::orcamento(cod, QStringLiteral("ANA LIMA"), QDate(2026, 12, 1), total);
        c.escolhe(QStringLiteral("ana"));
        QVERIFY(OrcamentosExisteForm1);
        QCOMPARE(coluna(OrcamentosExisteForm1->DBGrid1, 3),
                 (QStringList{"480,50", "3450,00", "0,13"}));
    }

    // VOLTAR, AVANÇAR, CONCLUIR and CANCELAR OPERAÇÃO are reached with Tab
    // and answer their Alt letters; Enter on a client found picks it; Tab
    // leaves the description without typing a tab.
    void assistentePeloTeclado() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        registros::cliente(QStringLiteral("JOAO PEREIRA"));
        TOrcamentosForm1* f = c.abre();
        QTest::keyClicks(f->Edit1, "jo");
        QTest::keyClick(f->Edit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f->DBGrid1);
        // JOSE was registered first and is on the first row, so one step down lands on JOAO.
        // Picking him proves that Enter takes the current row and not just the first.
        QTest::keyClick(f->DBGrid1, Qt::Key_Down);
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
        QCOMPARE(f->PaginaAtual, 1);
        QCOMPARE(f->NomeClienteAtual, QStringLiteral("JOAO PEREIRA"));
        // The focus is already in the description, so the user can go on typing without the mouse.
        QCOMPARE(QApplication::focusWidget(), f->Memo1);

        QTest::keyClicks(f->Memo1, "montagem");
        QTest::keyClick(f->Memo1, Qt::Key_Tab);
        QCOMPARE(f->Memo1->toPlainText(), QStringLiteral("MONTAGEM"));
        QCOMPARE(QApplication::focusWidget(), f->Edit2);
        QTest::keyClicks(f->Edit2, "150");
        // Tab on to the navigation buttons; Enter on AVANÇAR moves on.
        QWidget* w = QApplication::focusWidget();
        // At most six Tabs: if AVANÇAR couldn't be reached, the focus would go round for ever, and
        // the limit lets the comparison below fail instead.
        for (int i = 0; i < 6 && w != f->SpeedButton2; ++i) {
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
        }
        QCOMPARE(w, f->SpeedButton2);
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f->SpeedButton4);
        // Back from CANCELAR OPERAÇÃO to AVANÇAR, then Enter presses the button that has the
        // focus, which leads to page 2.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f->PaginaAtual, 2);

        // The Alt letters.
        alt(Qt::Key_N);
        // The animated click acts only once the event loop has run, so each page is awaited before
        // the next key. Without that, a key could be sent while the wizard is still on the old
        // page.
        QTRY_COMPARE(f->PaginaAtual, 3);
        alt(Qt::Key_V);
        QTRY_COMPARE(f->PaginaAtual, 2);
        for (int p = 3; p <= 5; ++p) {
            alt(Qt::Key_N);
            QTRY_COMPARE(f->PaginaAtual, p);
        }
        QVERIFY(f->SpeedButton3->isEnabled());
        QCOMPARE(f->SpeedButton3->text(), QStringLiteral("C&ONCLUIR"));
        // The first CANCELAR OPERAÇÃO is answered no and the second yes, so both outcomes are
        // covered from the same page.
        c.roteiro.responde({false});
        alt(Qt::Key_P);
        // Waits for the question before looking at the page. Otherwise the page would still be 5
        // simply because the click had not acted yet.
        QTRY_COMPARE(c.roteiro.textos(QStringLiteral("confirma")).size(), 1);
        QCOMPARE(f->PaginaAtual, 5);
        c.roteiro.responde({true});
        alt(Qt::Key_P);
        QTRY_COMPARE(f->PaginaAtual, 0);
    }

    // A double-click on a client found picks it too.
    void duploCliqueEscolhe() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.abre();
        QTest::keyClicks(f->Edit1, "jo");
        const QRect r = f->DBGrid1->visualRect(f->DBGrid1->model()->index(0, 1));
        // A double-click is a click and then the second press.
        QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
        // The first click only selects. If it picked the client at once, the second press of a
        // double-click would fall on page 1.
        QCOMPARE(f->PaginaAtual, 0);
        QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(f->PaginaAtual, 1);
    }

    // Each item added by the keyboard is in sight; row numbers of four
    // digits are shown whole.
    void linhaNovaAVista() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        CenarioOrcamentos::vaiPara(f, 2);
        for (int i = 1; i <= 30; ++i) {
            QTest::keyClicks(f->Edit3, QStringLiteral("servico %1").arg(i));
            QTest::keyClick(f->Edit3, Qt::Key_Tab);
            QTest::keyClicks(f->Edit4, QString::number(i));
            // Alt+L is pressed in the value box, where the Tab and the typing have left the focus,
            // so the item goes in without the mouse.
            alt(Qt::Key_L);
            QTRY_COMPARE(f->Table2.recordCount(), i);
            // The focus is back in the description box, ready for the next item.
            QCOMPARE(QApplication::focusWidget(), f->Edit3);
            // Item i is on row i - 1. The number is the failure text, so it tells at which item
            // the grid stopped following.
            QVERIFY2(linhaVisivel(f->DBGrid2, i - 1), qPrintable(QString::number(i)));
        }
        // Proves that 30 rows don't fit into the grid at once. If they did, the visibility checks
        // above would pass without any scrolling.
        QVERIFY(f->DBGrid2->verticalScrollBar()->value() > 0);

        // These rows go straight into the working table through lancaItem, without the boxes. The
        // grid must still show them all, as the next check requires. The empty argument is the
        // quantity, which services don't have.
        for (int i = 31; i <= 1000; ++i)
            lancaItem(f->Table2, listasOrcamento()[0], QStringLiteral("S"), {},
                      QStringLiteral("1"));
        QCOMPARE(f->DBGrid2->model()->rowCount(), 1000);
        const QHeaderView* h = f->DBGrid2->verticalHeader();
        // The header has to be wider than the text "1000" in its own font, so that the last digit
        // isn't cut off.
        QVERIFY2(h->width() > h->fontMetrics().horizontalAdvance(QStringLiteral("1000")),
                 qPrintable(QString::number(h->width())));
    }

    // The sum of the four lists beside the Total; Alt+S makes it the Total.
    void somaDosItens() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        QCOMPARE(f->LabelSoma->text(), QStringLiteral("Soma dos itens: 0,00"));
        QTest::keyClicks(f->Memo1, "reforma");
        // A Total unlike any sum below, so it can be seen later whether the sum replaced it by
        // itself.
        CenarioOrcamentos::digita(f->Edit2, "1");
        CenarioOrcamentos::vaiPara(f, 2);
        const struct {
            QLineEdit* d;
            QLineEdit* q;
            QLineEdit* v;
            QPushButton* b;
            const char* valor;
        } itens[] = {{f->Edit3, nullptr, f->Edit4, f->BitBtn1, "1000"},
                     {f->Edit3, nullptr, f->Edit4, f->BitBtn1, "0,1"},
                     {f->Edit5, f->Edit6, f->Edit7, f->BitBtn2, "80"},
                     {f->Edit8, f->Edit9, f->Edit10, f->BitBtn3, "0,2"},
                     {f->Edit11, nullptr, f->Edit12, f->BitBtn4, "234,1"}};
        for (const auto& i : itens) {
            CenarioOrcamentos::digita(i.d, "x");
            // The quantity is 2 wherever there is one, yet the expected sum is 1000 + 0,1 + 80 +
            // 0,2 + 234,1 = 1314,40. The values are added as they stand and not multiplied by the
            // quantity.
            if (i.q)
                CenarioOrcamentos::digita(i.q, "2");
            CenarioOrcamentos::digita(i.v, QLatin1String(i.valor));
            clica(i.b);
        }
        QCOMPARE(f->LabelSoma->text(), QStringLiteral("Soma dos itens: 1314,40"));
        // Removing an item takes it out of the sum.
        f->DBGrid2->setCurrentIndex(f->DBGrid2->model()->index(0, 0));
        clica(f->SpeedButton5);
        QCOMPARE(f->LabelSoma->text(), QStringLiteral("Soma dos itens: 314,40"));
        // The row that moved up is current now, so another click on the button would act on it.
        QCOMPARE(f->DBGrid2->currentIndex().row(), 0);
        while (f->PaginaAtual > 1)
            clica(f->SpeedButton1);
        // The sum is only an offer: the typed Total stays until the user asks for the sum with
        // Alt+S.
        QCOMPARE(f->Edit2->text(), QStringLiteral("1"));
        f->Memo1->setFocus();
        alt(Qt::Key_S);
        QTRY_COMPARE(f->Edit2->text(), QStringLiteral("314,40"));
        // A Total set by Alt+S counts like a typed one, so AVANÇAR stays available.
        QVERIFY(f->SpeedButton2->isEnabled());
    }

    // Page 1's description box takes the page's width.
    void descricaoNaLarguraDaPagina() {
        CenarioOrcamentos c;
        registros::cliente(QStringLiteral("JOSE DA SILVA"));
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("jo"));
        // The memo must take more than nine tenths of the panel: for a panel of 1000 pixels that
        // means at least 901. The rest leaves room for margins.
        QVERIFY2(
            f->Memo1->width() > f->PanelServicos->width() * 9 / 10,
            qPrintable(
                QStringLiteral("%1 de %2").arg(f->Memo1->width()).arg(f->PanelServicos->width())));
    }

    // "Abrir PDF" in the open-quotes list and in the wizard with a stored
    // quote: the desktop's viewer gets the file; a missing PDF is told.
    void abrePdf() {
        CenarioOrcamentos c;
        // Has to come first, because criaPdf and the paths compared below use the folders it sets
        // up.
        pastasDoPdf(c);
        // Takes the "file" URLs while it lives and keeps them in abertos, so the test can compare
        // them and no viewer starts.
        CapturaUrls abridor(QStringLiteral("file"));
        const int cod = registros::cliente(QStringLiteral("ANA LIMA"));
        // com gets a PDF and sem gets none. They are also rows 0 and 1 of the list, in the order
        // in which they are stored.
        const int com = gravados::orcamento(cod, "ANA LIMA", QDate(2026, 12, 1), 10);
        const int sem = gravados::orcamento(cod, "ANA LIMA", QDate(2026, 12, 2), 20);
        criaPdf(com);
        TOrcamentosForm1* f = c.escolhe(QStringLiteral("ana"));
        QVERIFY(!f->BotaoAbrePdf->isEnabled()); // a new quote has no PDF yet
        TOrcamentosExisteForm1* l = OrcamentosExisteForm1;
        QVERIFY(l);
        QCOMPARE(l->BotaoAbrePdf->text(), QStringLiteral("Abrir &PDF"));
        // No row was chosen before this click, so the first quote must already be current when the
        // list opens.
        clica(l->BotaoAbrePdf);
        QCOMPARE(abridor.abertos, QList<QUrl>{QUrl::fromLocalFile(caminhos::pdfOrcamento(com))});
        QVERIFY(c.roteiro.caixas.isEmpty());

        l->DBGrid1->setCurrentIndex(l->DBGrid1->model()->index(1, 0));
        clica(l->BotaoAbrePdf);
        // Still the one URL from before: for a missing file nothing is handed to the desktop.
        QCOMPARE(abridor.abertos.size(), 1);
        // The message gives the full path in the system's own form, so the expected text goes
        // through toNativeSeparators as well.
        QCOMPARE(c.roteiro.textos(),
                 QStringList{QStringLiteral("O PDF do orçamento n° %1 não foi encontrado. Use "
                                            "CONCLUIR para gerá-lo de novo.\n\n%2")
                                 .arg(sem)
                                 .arg(QDir::toNativeSeparators(caminhos::pdfOrcamento(sem)))});

        // Reopened in the wizard, the quote's PDF opens from there (Alt+D).
        l->DBGrid1->setCurrentIndex(l->DBGrid1->model()->index(0, 0));
        clica(l->SpeedButton1);
        CenarioOrcamentos::apagaPendentes();
        QVERIFY(!OrcamentosExisteForm1);
        QCOMPARE(f->NumeroOrcAtual, com);
        QVERIFY(f->BotaoAbrePdf->isEnabled());
        f->Memo1->setFocus();
        alt(Qt::Key_D);
        // The second opening comes from the wizard. It is awaited because Alt+D clicks the button
        // with a delay.
        QTRY_COMPARE(abridor.abertos.size(), 2);
        QCOMPARE(abridor.abertos.last(), QUrl::fromLocalFile(caminhos::pdfOrcamento(com)));
    }

    // Pictures of the changed windows for the documentation, written only
    // when RAVELO_CAPTURAS names a folder.
    void capturas() {
        const QString pasta = qEnvironmentVariable("RAVELO_CAPTURAS");
        // QSKIP ends the test here, so an ordinary run reports it as skipped and writes nothing.
        // The folder named must already exist, as saving a picture doesn't create it.
        if (pasta.isEmpty())
            QSKIP("RAVELO_CAPTURAS not set");
        CenarioOrcamentos c;
        const int cod = registros::cliente(QStringLiteral("ANA LIMA"));
        // A second client whose name begins with "ana", so that the picture of the search shows
        // more than one match.
        registros::cliente(QStringLiteral("ANA PAULA SOUZA"));
        for (double total : {480.5, 3450.0, 1299.9})
            gravados::orcamento(cod, QStringLiteral("ANA LIMA"), QDate(2026, 12, 1), total);
        TOrcamentosForm1* f = c.abre();
        QTest::keyClicks(f->Edit1, "ana");
        QVERIFY(foto(f, pasta + "/orcamento-pesquisa.png"));
        // Picks the current client, ANA LIMA, whose three quotes make the list open for the next
        // picture.
        clica(f->SpeedButton2);
        QVERIFY(OrcamentosExisteForm1);
        QVERIFY(foto(OrcamentosExisteForm1, pasta + "/orcamento-em-aberto.png"));
        // "&Novo" closes the list, so the remaining pictures show a new quote with nothing loaded
        // into it.
        clica(OrcamentosExisteForm1->SpeedButton2);
        CenarioOrcamentos::apagaPendentes();
        QTest::keyClicks(f->Memo1, "reforma da sala: troca do estofado do sofa de tres lugares e "
                                   "pintura das portas do armario");
        CenarioOrcamentos::digita(f->Edit2, "1250,00");
        // Page 3 is the one with the description, quantity and value boxes filled in below.
        CenarioOrcamentos::vaiPara(f, 3);
        // Each row holds the description, the quantity and the value, written with a decimal comma
        // as a user would type them.
        const char* materiais[][3] = {{"mdf branco 15mm", "2,5", "480,5"},
                                      {"cola de contato", "1", "45,9"},
                                      {"dobradica curva", "12", "8"},
                                      {"puxador inox 128mm", "6", "22,75"}};
        for (const auto& m : materiais) {
            CenarioOrcamentos::digita(f->Edit5, QLatin1String(m[0]));
            CenarioOrcamentos::digita(f->Edit6, QLatin1String(m[1]));
            CenarioOrcamentos::digita(f->Edit7, QLatin1String(m[2]));
            clica(f->BitBtn2);
        }
        QVERIFY(foto(f, pasta + "/orcamento-itens.png"));
        // VOLTAR goes back one page at a time, so the loop runs until page 1 shows the description
        // and the Total.
        while (f->PaginaAtual > 1)
            clica(f->SpeedButton1);
        QVERIFY(foto(f, pasta + "/orcamento-descricao.png"));
    }
};

RAVELO_TEST_MAIN(TesteHabitos)
#include "tst_orcamentos_habitos.moc"
