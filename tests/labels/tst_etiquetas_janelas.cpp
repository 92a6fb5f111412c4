/*
 * Drives the label menu and the issuer window with simulated clicks and keys, then checks what is
 * left behind: open windows, the shared query, stored rows and PDF files. Each test builds a
 * CenarioEtiquetas first, opens a window through the module registry or abreJanela, and reads the
 * global form pointers, which must be null again once a closed window is deleted. A preview runs
 * inside the click that opens it, so whatever has to happen meanwhile is set up before the click,
 * in a callback or a timer. Those record into locals, and the comparisons follow when the click
 * returns.
 */
#include "CenarioEtiquetas.h"
#include "LeituraPdf.h"
#include "MontagemTmpfs.h"
#include "Principal.h"

#include "app/Modulos.h"
#include "db/Query.h"
#include "db/Table.h"
#include "labels/TRelatEtiquetasClientesForm1.h"
#include "labels/TRelatEtiquetasEmitenteForm1.h"
#include "platform/relatorio/RelatorioEtiquetas.h"
#include "ui/EditDados.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Fills the name and the type alone, so the printed label holds the name and the "CEP" caption.
// escolhaClientes depends on that when it drops "CEP" and compares the remaining words with the
// client names.
void gravaCliente(const QString& nome, const QString& tipo) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT * FROM CadClientes")});
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("Nome")).setString(nome);
    q.fieldByName(QStringLiteral("Tipo")).setString(tipo);
    q.post();
}

// There is no append here: edit and post on an empty table leave one row, and on a filled table
// they change the current one. The tests that read the table back therefore expect a single
// issuer.
void gravaEmitente(const QString& nome) {
    db::Table t(nullptr, QStringLiteral("DadosEmitente"));
    t.open();
    t.edit();
    t.fieldByName(QStringLiteral("Nome")).setString(nome);
    t.fieldByName(QStringLiteral("Cidade")).setString(QStringLiteral("CURITIBA"));
    t.post();
}

// Stored issuer rows: "Nome/Cidade" each.
QStringList emitentesGravados() {
    // A table object of its own reads what is stored, not the text still being edited in an open
    // window.
    db::Table t(nullptr, QStringLiteral("DadosEmitente"));
    t.open();
    QStringList r;
    for (t.first(); !t.eof(); t.next())
        r << t.fieldByName(QStringLiteral("Nome")).asString() + u'/' +
                 t.fieldByName(QStringLiteral("Cidade")).asString();
    return r;
}

// Position 3 of the module registry is the label menu. The result is the global pointer, null if
// nothing was opened, and the callers use it unchecked.
TMenuImpEtiquetasForm1* abreMenu() {
    registraModulos();
    moduloDaPosicao(3)->abre();
    QCoreApplication::processEvents();
    return MenuImpEtiquetasForm1;
}

// Selecting the old text first makes the typed keys replace it. Real key events are sent, so the
// box's own input handling applies: "novo" ends up as "NOVO".
void digita(QLineEdit* caixa, const QString& texto) {
    caixa->setFocus();
    caixa->selectAll();
    QTest::keyClicks(caixa, texto);
}

} // namespace

// The slots count on starting with no module window open and with no clients or issuer stored
// beyond what they add themselves. A slot with a _data companion runs once for each of its rows.
class TesteJanelasEtiquetas : public QObject {
    Q_OBJECT
private slots:
    void menuNaPosicaoTres() {
        CenarioEtiquetas c;
        QVERIFY(c.ok);
        registraModulos();
        const EntradaModulo* e = moduloDaPosicao(3);
        QVERIFY(e);
        QVERIFY(!e->janelaAberta());
        e->abre();
        TMenuImpEtiquetasForm1* m = MenuImpEtiquetasForm1;
        QVERIFY(m);
        QCOMPARE(e->janelaAberta(), m->janela());
        QCOMPARE(m->windowTitle(), QStringLiteral("Menu Impressão"));
        QVERIFY(m->janela()->isVisible());
        QVERIFY(!m->janela()->isMinimized());
        e->abre(); // the same window
        QCOMPARE(c.area.subWindowList().size(), 1);

        CenarioEtiquetas::restaura(m);
        QCOMPARE(m->janela()->pos(), QPoint(5, 5));
        QCOMPARE(m->GroupBox1->title(), QStringLiteral("Tipo de Impressão"));
        const QList<QPair<QRadioButton*, const char*>> radios = {
            {m->RadioButton1, "Etiquetas do Emitente"},
            {m->RadioButton2, "Etiquetas P.F."},
            {m->RadioButton3, "Etiquetas P.J."},
            {m->RadioButton4, "Etiquetas de todos os Clientes"}};
        // With no button checked at the start, okSemEscolhaNadaFaz can click OK without having to
        // undo a choice.
        for (const auto& [r, texto] : radios) {
            QCOMPARE(r->text(), QString::fromUtf8(texto));
            QVERIFY(!r->isChecked());
        }
        QCOMPARE(m->SpeedButton1->text(), QStringLiteral("&OK"));
        QCOMPARE(m->Arquivo1->title(), QStringLiteral("&Arquivo"));
        QCOMPARE(m->Sair1->text(), QStringLiteral("&Sair"));
        // escFecha relies on this shortcut: Escape closes the menu through its exit action.
        QCOMPARE(m->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    }

    void okSemEscolhaNadaFaz() {
        CenarioEtiquetas c;
        TMenuImpEtiquetasForm1* m = abreMenu();
        CenarioEtiquetas::restaura(m);
        EsperaPreview espera([](QPrintPreviewDialog*) {});
        QTest::mouseClick(m->SpeedButton1, Qt::LeftButton);
        // Absence can only be shown by waiting: a preview opened by a timer or a queued event gets
        // 50 ms to appear and be counted in espera.vezes.
        QTest::qWait(50);
        CenarioEtiquetas::apagaPendentes();
        // Compared after the pending deletions, so a menu that had closed by mistake would show up
        // here as a changed pointer. The inactive Query1 below shows that no clients were selected
        // either.
        QCOMPARE(MenuImpEtiquetasForm1, m);
        QVERIFY(m->isVisible());
        QCOMPARE(espera.vezes, 0);
        QVERIFY(!MD->Query1.active());
        QVERIFY(!DadosEmitenteForm1);
    }

    // Issuer labels open the issuer window, or bring the open one to the
    // front; the menu closes either way.
    void escolhaEmitente_data() {
        QTest::addColumn<bool>("jaAberta");
        QTest::newRow("janela fechada") << false;
        QTest::newRow("janela já aberta") << true;
    }
    void escolhaEmitente() {
        QFETCH(bool, jaAberta);
        CenarioEtiquetas c;
        TDadosEmitenteForm1* antes = nullptr;
        if (jaAberta) {
            antes = abreJanela(DadosEmitenteForm1);
            QCoreApplication::processEvents();
        }
        TMenuImpEtiquetasForm1* m = abreMenu();
        CenarioEtiquetas::restaura(m);
        // The menu has to be in front before the click; otherwise finding the issuer window active
        // afterwards would prove nothing in the "já aberta" case.
        QCOMPARE(c.area.activeSubWindow(), m->moldura());
        m->RadioButton1->click();
        QTest::mouseClick(m->SpeedButton1, Qt::LeftButton);
        CenarioEtiquetas::apagaPendentes();
        QVERIFY(!MenuImpEtiquetasForm1);
        QVERIFY(DadosEmitenteForm1);
        if (jaAberta)
            QCOMPARE(DadosEmitenteForm1, antes);
        QVERIFY(DadosEmitenteForm1->isVisible());
        // One window in the area means both that the menu is gone and that no second issuer window
        // was made beside the open one.
        QCOMPARE(c.area.subWindowList().size(), 1);
        QCOMPARE(c.area.activeSubWindow(), DadosEmitenteForm1->moldura());
        QCOMPARE(DadosEmitenteForm1->windowTitle(), QStringLiteral("Dados do Emitente"));
    }

    // A client choice selects its clients into Query1 and shows their labels;
    // the report is freed and the menu closed when the preview closes.
    void escolhaClientes_data() {
        QTest::addColumn<int>("radio");
        QTest::addColumn<QStringList>("nomes");
        QTest::newRow("P.F.") << 2 << QStringList{"ANA", "CARLA"};
        QTest::newRow("P.J.") << 3 << QStringList{"BETA"};
        QTest::newRow("todos") << 4 << QStringList{"ANA", "BETA", "CARLA", "SEM"};
    }
    void escolhaClientes() {
        QFETCH(int, radio);
        QFETCH(QStringList, nomes);
        CenarioEtiquetas c;
        gravaCliente(QStringLiteral("ANA"), QStringLiteral("F"));
        gravaCliente(QStringLiteral("BETA"), QStringLiteral("J"));
        gravaCliente(QStringLiteral("CARLA"), QStringLiteral("F"));
        gravaCliente(QStringLiteral("SEM"), QString());
        TMenuImpEtiquetasForm1* m = abreMenu();
        CenarioEtiquetas::restaura(m);
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("v.pdf"));
        QString titulo, tituloPreview;
        // The report window exists only while the preview is open, so its title and its PDF have
        // to be taken here. If the pointer is null, titulo stays empty and the comparison below
        // fails without a crash.
        EsperaPreview espera([&](QPrintPreviewDialog* d) {
            tituloPreview = d->windowTitle();
            if (RelatEtiquetasClientesForm1) {
                titulo = RelatEtiquetasClientesForm1->windowTitle();
                RelatEtiquetasClientesForm1->QuickRep1->exportaPdf(pdf);
            }
        });
        m->findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(radio))->click();
        QTest::mouseClick(m->SpeedButton1, Qt::LeftButton);
        CenarioEtiquetas::apagaPendentes();
        QCOMPARE(espera.vezes, 1);
        QCOMPARE(titulo, QStringLiteral("Relatório de Etiquetas /// Clientes"));
        QCOMPARE(tituloPreview, QStringLiteral("Relatório de Etiquetas dos Clientes"));
        QVERIFY(!RelatEtiquetasClientesForm1);
        QVERIFY(!MenuImpEtiquetasForm1);
        const LeituraPdf lido(pdf);
        QVERIFY2(lido.erro.isEmpty(), qPrintable(lido.erro));
        QStringList vistos;
        for (const PalavraPdf& w : lido.paginas.value(0).palavras)
            if (w.texto != QStringLiteral("CEP"))
                vistos << w.texto;
        QCOMPARE(vistos, nomes);
    }

    // "&Gravar" on an empty table stores its one row, typed or not, and puts
    // the focus in the name box; saving again keeps one row.
    void gravarCriaALinha_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("gravado");
        // The slash comes from emitentesGravados, with an empty city after it. In the next row a
        // lone "/" stands for one stored row with both fields empty, whereas an empty list would
        // mean no row at all.
        QTest::newRow("com digitação") << "ravelo moveis" << QStringList{"RAVELO MOVEIS/"};
        QTest::newRow("sem digitação") << "" << QStringList{"/"};
    }
    void gravarCriaALinha() {
        QFETCH(QString, nome);
        QFETCH(QStringList, gravado);
        CenarioEtiquetas c;
        TDadosEmitenteForm1* f = abreJanela(DadosEmitenteForm1);
        CenarioEtiquetas::restaura(f);
        QCOMPARE(f->janela()->pos(), QPoint(5, 5));
        QVERIFY(f->Table1.active());
        if (!nome.isEmpty())
            digita(f->DBEdit1, nome);
        // Takes the focus away from the name box, so that finding it there after the save is the
        // work of the button.
        f->DBEdit4->setFocus();
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(emitentesGravados(), gravado);
        QCOMPARE(QApplication::focusWidget(), f->DBEdit1);
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(emitentesGravados(), gravado);
        QVERIFY(c.roteiro.caixas.isEmpty());
    }

    // "&Imprimir" prints the row as typed, without saving it; the preview's
    // second production still gives one sheet of 30.
    void digitacaoNaoGravadaNasEtiquetas() {
        CenarioEtiquetas c;
        gravaEmitente(QStringLiteral("ANTIGO"));
        TDadosEmitenteForm1* f = abreJanela(DadosEmitenteForm1);
        CenarioEtiquetas::restaura(f);
        QCOMPARE(f->DBEdit1->text(), QStringLiteral("ANTIGO"));
        digita(f->DBEdit1, QStringLiteral("novo"));
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("e.pdf"));
        QString titulo;
        int paginas = 0, etiquetas = 0;
        EsperaPreview espera([&](QPrintPreviewDialog* d) {
            // Leaves the counts at 0 and the title empty, which the comparisons after the click
            // report as failures.
            if (!RelatEtiquetasEmitenteForm1)
                return;
            titulo = RelatEtiquetasEmitenteForm1->windowTitle();
            if (auto* visao = d->findChild<QPrintPreviewWidget*>()) {
                // Makes the preview produce the report again before anything is counted. A label
                // count carried over from the first production would show here as 60, not 30.
                visao->updatePreview();
                paginas = visao->pageCount();
            }
            etiquetas = RelatEtiquetasEmitenteForm1->QuickRep1->etiquetas();
            RelatEtiquetasEmitenteForm1->QuickRep1->exportaPdf(pdf);
        });
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QCOMPARE(espera.vezes, 1);
        QCOMPARE(titulo, QStringLiteral("Relatório de Etiquetas   ///   Emitente"));
        QCOMPARE(paginas, 1);
        QCOMPARE(etiquetas, 30);
        QVERIFY(!RelatEtiquetasEmitenteForm1);
        const LeituraPdf lido(pdf);
        QCOMPARE(lido.conta(QStringLiteral("NOVO")), 30);
        QCOMPARE(lido.conta(QStringLiteral("ANTIGO")), 0);
        QCOMPARE(lido.conta(QStringLiteral("CURITIBA")), 30);
        // Read through a separate table: the stored name is still the old one, while the box keeps
        // the typed text.
        QCOMPARE(emitentesGravados(), QStringList{"ANTIGO/CURITIBA"});
        QCOMPARE(f->DBEdit1->text(), QStringLiteral("NOVO"));
    }

    // Printing from the preview to a PDF file, as the user does it: the
    // preview's print button, the print dialog's "Print to File (PDF)", a
    // file name, "Print". The file holds the labels; on a full disk the user
    // is told and no file is left (Qt's printer wrote an empty one silently).
    void imprimirEmArquivo_data() {
        QTest::addColumn<bool>("cheio");
        QTest::newRow("disco com espaço") << false;
        QTest::newRow("disco cheio") << true;
    }
    void imprimirEmArquivo() {
        QFETCH(bool, cheio);
        CenarioEtiquetas c;
        QTemporaryDir pasta;
        // So small a disk is quickly filled. It is declared after pasta and so destroyed before
        // it, while the directory holding the mount point still exists.
        MontagemTmpfs disco(pasta.filePath(QStringLiteral("disco")), QStringLiteral("64k"));
        if (!disco.ok())
            QSKIP("a small file system cannot be mounted here (needs root with mount rights)");
        if (cheio)
            disco.enche();
        const QString pdf = disco.pasta() + QStringLiteral("/etiquetas.pdf");
        gravaCliente(QStringLiteral("ANA"), QStringLiteral("F"));
        gravaCliente(QStringLiteral("BETA"), QStringLiteral("J"));
        TMenuImpEtiquetasForm1* m = abreMenu();
        CenarioEtiquetas::restaura(m);

        bool dialogoVisto = false;
        // The timer callbacks note a failure here because QVERIFY inside a lambda would leave just
        // the lambda, with the dialogs still open and the click on OK still waiting for them.
        QString problema;
        // The print dialog, opened from the preview's toolbar.
        QTimer vigiaDialogo;
        vigiaDialogo.setInterval(20);
        // The dialog blocks the code that opened it, but timers keep firing in its event loop, so
        // this one polls until the dialog is visible. It stops itself before acting, or it would
        // fire again while the clicks below are being handled.
        connect(&vigiaDialogo, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            vigiaDialogo.stop();
            dialogoVisto = true;
            auto* impressoras = d->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* nome = d->findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* botoes = d->findChild<QDialogButtonBox*>();
            if (!impressoras || !nome || !botoes) {
                problema = QStringLiteral("diálogo de impressão sem as partes esperadas");
                // Ends the modal dialog so that control gets back to the test, where problema is
                // reported.
                d->reject();
                return;
            }
            impressoras->setFocus();
            QTest::keyClick(impressoras, Qt::Key_End); // "Print to File (PDF)", the last
            nome->setFocus();
            nome->selectAll();
            QTest::keyClicks(nome, pdf);
            QPushButton* imprime = nullptr;
            // The button is found by its role, since its caption depends on the language of Qt's
            // texts.
            for (QAbstractButton* b : botoes->buttons())
                if (botoes->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    imprime = qobject_cast<QPushButton*>(b);
            if (!imprime) {
                problema = QStringLiteral("diálogo de impressão sem o botão de imprimir");
                d->reject();
                return;
            }
            QTest::mouseClick(imprime, Qt::LeftButton);
        });
        // The preview: its print button.
        QTimer vigiaPreview;
        vigiaPreview.setInterval(20);
        connect(&vigiaPreview, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            vigiaPreview.stop();
            QToolButton* botao = nullptr;
            // The toolbar's print button, by its caption (Qt's pt_BR texts).
            for (QToolButton* b : d->findChildren<QToolButton*>())
                if (b->defaultAction() &&
                    (b->defaultAction()->text() == QStringLiteral("Imprimir") ||
                     b->defaultAction()->text() == QStringLiteral("Print")))
                    botao = b;
            if (!botao) {
                problema = QStringLiteral("pré-visualização sem o botão de imprimir");

                d->close();
                return;
            }
            // Started before the click, which does not return until the print dialog has closed.
            vigiaDialogo.start();
            QTest::mouseClick(botao, Qt::LeftButton);
            if (d->isVisible()) // printing accepts the preview; anything else leaves it open
                d->close();
        });
        vigiaPreview.start();
        QTest::mouseClick(m->RadioButton4, Qt::LeftButton);
        QTest::mouseClick(m->SpeedButton1, Qt::LeftButton);
        CenarioEtiquetas::apagaPendentes();
        // Checked first because it names the step that failed; the later checks would only show
        // the consequences.
        QVERIFY2(problema.isEmpty(), qPrintable(problema));
        QVERIFY(dialogoVisto);
        if (cheio) {
            QVERIFY(!QFileInfo::exists(pdf));
            QCOMPARE(c.roteiro.caixas.size(), 1);
            const QString texto = c.roteiro.ultimo();
            QVERIFY2(texto.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + pdf) &&
                         texto.contains(QStringLiteral("o disco está cheio")),
                     qPrintable(texto));
        } else {
            QVERIFY(c.roteiro.caixas.isEmpty());
            const LeituraPdf lido(pdf);
            QVERIFY2(lido.erro.isEmpty(), qPrintable(lido.erro));
            QCOMPARE(lido.conta(QStringLiteral("ANA")), 1);
            QCOMPARE(lido.conta(QStringLiteral("BETA")), 1);
        }
        // Hidden files are listed too, so a partial or temporary file left by the print would fail
        // this. The file "enchimento" is the one that filled the disk.
        QCOMPARE(QDir(disco.pasta()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 cheio ? QStringList{"enchimento"} : QStringList{"etiquetas.pdf"});
    }

    void escFecha_data() {
        QTest::addColumn<bool>("menu");
        QTest::newRow("menu") << true;
        QTest::newRow("emitente") << false;
    }
    void escFecha() {
        QFETCH(bool, menu);
        CenarioEtiquetas c;
        JanelaModulo* j = menu ? static_cast<JanelaModulo*>(abreMenu())
                               : static_cast<JanelaModulo*>(abreJanela(DadosEmitenteForm1));
        CenarioEtiquetas::restaura(j);
        // The key goes to a child widget holding the focus, a radio button or an edit box, so the
        // test also shows that the child does not swallow Escape.
        QWidget* alvo = menu ? static_cast<QWidget*>(MenuImpEtiquetasForm1->RadioButton2)
                             : static_cast<QWidget*>(DadosEmitenteForm1->DBEdit3);
        alvo->setFocus();
        QTest::keyClick(alvo, Qt::Key_Escape);
        CenarioEtiquetas::apagaPendentes();
        QVERIFY(!MenuImpEtiquetasForm1);
        QVERIFY(!DadosEmitenteForm1);
        QVERIFY(c.area.subWindowList().isEmpty());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below,
// after the declaration.
RAVELO_TEST_MAIN(TesteJanelasEtiquetas)
#include "tst_etiquetas_janelas.moc"
