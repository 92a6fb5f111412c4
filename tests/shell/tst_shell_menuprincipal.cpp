/*
 * Drives the main menu window with real clicks and keys and checks the tree, the module windows,
 * the dialogs and the files that result. The window's constructor already reads settings, fetches
 * or loads the menu file and may show dialogs, so each test prepares Ambiente and the menu file
 * first, then RoteiroDialogos, and creates the form last. A click on a tree node reaches the test
 * windows through the functions given to registraModulo, which fill Modulos and count in
 * aberturas. Both arrays are shared by the whole file and are reset before and after each test.
 */
#include "Ambiente.h"
#include "Arquivos.h"
#include "Principal.h"
#include "RoteiroDialogos.h"
#include "ServidorHttp.h"

#include "Erro.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "shell/GeometriaJanela.h"
#include "shell/JanelaModulo.h"
#include "shell/TMensagemEsperaForm1.h"
#include "shell/TMenuPrincipalForm1.h"
#include "ui/EditDados.h"

#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kMenu = QStringLiteral("/Complementos/Ravelo/Configuracoes.txt");
// Where the picture lies while no menu has been loaded to the end, either because the file is
// missing or because its indentation is wrong. After a complete load the area is computed from the
// tree instead.
const QRect kAreaProjetada(206, 8, 105, 105);

// Module windows standing in for the six modules: one reference per position.
class JanelaTeste : public JanelaModulo {
public:
    // The fields are created without a parent; adding them to the layout installed on this window
    // makes them its children, so they are deleted with it. The first five are controls that
    // destaqueDoFoco expects to be coloured, the last three are ones it expects to stay plain.
    JanelaTeste() {
        auto* l = new QVBoxLayout(this);
        l->addWidget(Edit1 = new QLineEdit);
        l->addWidget(Edit2 = new QLineEdit);
        Edit2->setInputMask(QStringLiteral("99999-999"));
        l->addWidget(Memo1 = new QPlainTextEdit);
        l->addWidget(ComboBox1 = new QComboBox);
        ComboBox1->addItems({QStringLiteral("RES"), QStringLiteral("COM")});
        l->addWidget(ComboBox2 = new QComboBox);
        ComboBox2->setEditable(true);
        l->addWidget(EditDados1 = new EditDados);
        l->addWidget(Button1 = new QPushButton(QStringLiteral("OK")));
        l->addWidget(Grade1 = new QTableWidget(2, 2));
    }
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPlainTextEdit* Memo1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    EditDados* EditDados1;
    QPushButton* Button1;
    QTableWidget* Grade1;
};

// A module window with its own "&Arquivo" menu, as the real ones have.
class JanelaComMenu : public JanelaModulo {
public:
    JanelaComMenu() {
        auto* l = new QVBoxLayout(this);
        menu = criaMenuArquivo(l);
        l->addWidget(Edit1 = new QLineEdit);
    }
    MenuArquivo menu;
    QLineEdit* Edit1;
};
// Kept apart from Modulos, so init() does not touch it; the test that opens this window also
// closes it.
JanelaComMenu* ComMenu = nullptr;

// abreJanela gets the element itself, fills it when the window opens, and the element is null
// again once the window has closed. A null entry therefore means that the module is not open.
JanelaTeste* Modulos[6] = {};
int aberturas[6] = {};

// Gives positions 0 to 5 a pair of functions: the first returns the module's current window or
// null, the second opens it. p is captured by value, since the loop variable is gone when a click
// calls them.
void registraTeste() {
    for (int p = 0; p < 6; ++p)
        registraModulo(p, {[p]() -> QWidget* { return Modulos[p]; },
                           [p] {
                               // Counts calls of the opener, not windows. A click that merely
                               // brings an open window to the front must leave the number
                               // unchanged.
                               ++aberturas[p];
                               abreJanela(Modulos[p]);
                           }});
}

QStringList textosDaArvore(const TMenuPrincipalForm1& form) {
    QStringList r;
    // noDaPosicao returns null past the last node, which ends the loop. Nodes come depth first, so
    // "Um\n\tDois\nTrês\n" yields Um, Dois, Três.
    for (int i = 0; QTreeWidgetItem* no = form.noDaPosicao(i); ++i)
        r << no->text(0);
    return r;
}

// A failed QVERIFY in here marks the test as failed but returns only from this helper, so the
// caller goes on to its next line.
void clica(TMenuPrincipalForm1& form, int posicao) {
    QTreeWidgetItem* no = form.noDaPosicao(posicao);
    QVERIFY(no);
    // Scrolled into view first, because the click goes to a point inside the viewport. A child
    // under a collapsed parent has an empty rectangle and fails the check below; the tree has to
    // be expanded before such a node is clicked.
    form.TreeView1->scrollToItem(no);
    const QRect r = form.TreeView1->visualItemRect(no);
    QVERIFY(!r.isEmpty());
    QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, r.center());
}

// Six root lines give positions 0 to 5, one for each registered module.
const QByteArray kSeisLinhas = "Clientes\nE-mail\nOrcamentos\nEtiquetas\nBackup\nSuporte\n";

// The main window started off-line on a given menu file, with the six
// stand-in modules registered.
struct PartidaSemInternet {
    // Members are initialised in the order they are declared, so prepara() runs after amb exists
    // and before form is constructed. Registering the modules can wait for the body, as they are
    // first needed when a node is clicked.
    explicit PartidaSemInternet(const QByteArray& menu = kSeisLinhas, bool comDados = false)
        : preparada(prepara(amb, menu, comDados)) {
        registraTeste();
    }
    bool mostra() {
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }
    // With the connection set to "nao" the constructor does not fetch a menu over the one written
    // here. The result is always true and serves only to let this step run as a member
    // initialiser.
    static bool prepara(Ambiente& amb, const QByteArray& menu, bool comDados) {
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        escreve(caminhos::arquivoMenu(), menu);
        if (comDados)
            amb.abreMD();
        return true;
    }

    // The order of these four matters. roteiro has to be there before form, whose constructor can
    // already show a dialog; on the way out form is destroyed first, while the settings and the
    // dialog script still exist.
    Ambiente amb;
    bool preparada;
    RoteiroDialogos roteiro;
    TMenuPrincipalForm1 form;
};

} // namespace

class TesteMenuPrincipal : public QObject {
    Q_OBJECT
private slots:
    // Deleting a null entry does nothing, so this costs nothing for modules the last test never
    // opened. cleanup() runs it again, also after a failed test, so no window or count leaks into
    // the next one.
    void init() {
        for (int p = 0; p < 6; ++p) {
            delete Modulos[p];
            aberturas[p] = 0;
        }
    }
    void cleanup() { init(); }

    void primeiraPartidaSemInternet() {
        Ambiente amb;
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        RoteiroDialogos roteiro;
        TMenuPrincipalForm1 form;
        for (const QString& pasta : caminhos::pastasRaiz())
            QVERIFY2(QDir(pasta).exists(), qPrintable(pasta));
        QVERIFY(QDir(amb.raiz() + QStringLiteral("/Configurações")).exists());
        // With neither a connection nor a menu file there is exactly one dialog, which names the
        // missing file, and the window still comes up with an empty tree.
        QCOMPARE(roteiro.caixas.size(), 1);
        QVERIFY2(roteiro.ultimo().contains(caminhos::arquivoMenu()), qPrintable(roteiro.ultimo()));
        QCOMPARE(form.TreeView1->topLevelItemCount(), 0);
        QCOMPARE(form.areaImagem(), kAreaProjetada);
        // The data root is its user's only (0700).
        QCOMPARE(QFileInfo(amb.raiz()).permissions() &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Laid out on screen, the picture stays where it was designed, in the
        // window's client area (not measured from the tree's right edge).
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.areaImagem(), kAreaProjetada);
        QCOMPARE(form.Image1->mapTo(&form, QPoint(0, 0)),
                 form.centralWidget()->mapTo(&form, kAreaProjetada.topLeft()));
        QCOMPARE(form.windowTitle(), QStringLiteral("Menu Principal"));
        QVERIFY(form.ListBox1->isHidden());
        // In milliseconds, so one tick a minute.
        QCOMPARE(form.Timer1.interval(), 60000);
    }

    // On-line: the menu file is fetched again, and only the companion programs
    // that are missing.
    void partidaComInternetAtualizaMenu() {
        Ambiente amb;
        ServidorHttp servidor;
        amb.define(QStringLiteral("Download/Base"), servidor.base());
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("sim"));
        escreve(caminhos::arquivoMenu(), "Velho\n");
        // This program is already on disk and the other is not. The server publishes both, so the
        // request list below can leave this one out only if the local copy was noticed, and its
        // old content must survive.
        escreve(caminhos::programa(QStringLiteral("BackupRavelo")), "backup local");
        // The three leading bytes are the UTF-8 byte order mark, which must not end up in the text
        // of the first node. The tab puts Dois one level below Um.
        servidor.publica(kMenu, "\xEF\xBB\xBFUm\n\tDois\nTrês\n");
        servidor.publica(QStringLiteral("/Complementos/Aplicativos/BackupRavelo"), "backup novo");
        servidor.publica(QStringLiteral("/Complementos/Aplicativos/OrcamentoRavelo"), "orcamento");
        RoteiroDialogos roteiro;
        TMenuPrincipalForm1 form;
        QCOMPARE(roteiro.caixas.size(), 0);
        // An exact comparison: the menu is requested first, then the missing program, and nothing
        // else.
        QCOMPARE(servidor.pedidos,
                 (QStringList{kMenu, QStringLiteral("/Complementos/Aplicativos/OrcamentoRavelo")}));
        QCOMPARE(textosDaArvore(form), (QStringList{QStringLiteral("Um"), QStringLiteral("Dois"),
                                                    QStringLiteral("Três")}));
        QCOMPARE(conteudo(caminhos::programa(QStringLiteral("BackupRavelo"))),
                 QByteArray("backup local"));
        QCOMPARE(conteudo(caminhos::programa(QStringLiteral("OrcamentoRavelo"))),
                 QByteArray("orcamento"));
        // The picture starts one pixel right of the tree and ends 9 pixels short of the window's
        // edge. With a tree 200 wide in a window 1366 wide, x is 201 and the width 1156, so the
        // last 9 columns stay free.
        const QRect arvore = form.TreeView1->geometry();
        QCOMPARE(form.areaImagem(),
                 QRect(arvore.width() + 1, 0, form.width() - arvore.width() - 10, arvore.height()));
        QCOMPARE(form.TreeView1->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // The menu the firm had stays when the server fails to deliver a new one.
    void buscaQueFalhaMantemMenu_data() {
        QTest::addColumn<bool>("publicado");
        QTest::newRow("ausente no servidor") << false;
        QTest::newRow("conexao cortada") << true;
    }
    void buscaQueFalhaMantemMenu() {
        QFETCH(bool, publicado);
        Ambiente amb;
        ServidorHttp servidor;
        amb.define(QStringLiteral("Download/Base"), servidor.base());
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("sim"));
        // In the other row nothing is published under this path, so the two rows cover a file the
        // server does not have and a reply cut off before its 4000 bytes are complete.
        if (publicado)
            servidor.publica(kMenu, QByteArray(4000, 'x'), ServidorHttp::Modo::Corta);
        escreve(caminhos::arquivoMenu(), kSeisLinhas);
        RoteiroDialogos roteiro;
        TMenuPrincipalForm1 form;
        // Without this the test would also pass if no download had been attempted at all.
        QVERIFY(servidor.pedidos.contains(kMenu));
        QCOMPARE(conteudo(caminhos::arquivoMenu()), kSeisLinhas);
        // Hidden files are listed too, so a temporary file left by the broken download shows up
        // even if its name starts with a dot.
        QCOMPARE(QDir(caminhos::configuracoes()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Configuracoes.txt")});
        QCOMPARE(textosDaArvore(form).size(), 6);
        // A failed fetch stays silent as long as an earlier menu is there to be loaded.
        QCOMPARE(roteiro.caixas.size(), 0);
    }

    void indentacaoInvalida() {
        Ambiente amb;
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        // Each tab is one level. Errado has three and follows a node at level 1, so it skips level
        // 2 and has no parent to hang from. Loading stops there: the two nodes already read stay
        // in the tree and Orcamentos is never added.
        escreve(caminhos::arquivoMenu(), "Clientes\n\tE-mail\n\t\t\tErrado\nOrcamentos\n");
        RoteiroDialogos roteiro;
        TMenuPrincipalForm1 form;
        QCOMPARE(roteiro.textos(),
                 QStringList{QStringLiteral("Invalid level (3) for item \"Errado\"")});
        QCOMPARE(textosDaArvore(form),
                 (QStringList{QStringLiteral("Clientes"), QStringLiteral("E-mail")}));
        // An interrupted load leaves the picture in its designed place, before the window is shown
        // and after.
        QCOMPARE(form.areaImagem(), kAreaProjetada);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.areaImagem(), kAreaProjetada);
    }

    void tamanhoDaJanela_data() {
        QTest::addColumn<QRect>("tela");
        QTest::addColumn<QRect>("disponivel");
        QTest::addColumn<QRect>("esperado");
        QTest::newRow("barra de 40 embaixo")
            << QRect(0, 0, 1366, 768) << QRect(0, 0, 1366, 728) << QRect(0, 0, 1366, 728);
        QTest::newRow("barra de 40 em cima")
            << QRect(0, 0, 1366, 768) << QRect(0, 40, 1366, 728) << QRect(0, 0, 1366, 728);
        QTest::newRow("painel lateral")
            << QRect(0, 0, 1920, 1080) << QRect(60, 0, 1860, 1080) << QRect(0, 0, 1920, 1080);
        QTest::newRow("sem barra")
            << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768);
        QTest::newRow("tela secundaria a direita")
            << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 1280, 994) << QRect(1920, 0, 1280, 994);
    }
    // The result takes its corner and width from the whole screen and only its height from the
    // available area. With the bar on top, (0, 40, 1366, 728) still gives a window at y = 0 with a
    // height of 728; with a side panel 60 wide, the width stays 1920 and not 1860.
    void tamanhoDaJanela() {
        QFETCH(QRect, tela);
        QFETCH(QRect, disponivel);
        QFETCH(QRect, esperado);
        QCOMPARE(geometriaJanelaPrincipal(tela, disponivel), esperado);
    }

    void janelaOcupaATelaPrincipal() {
        Ambiente amb;
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        RoteiroDialogos roteiro;
        TMenuPrincipalForm1 form;
        QScreen* tela = QGuiApplication::primaryScreen();
        const QRect r = geometriaJanelaPrincipal(tela->geometry(), tela->availableGeometry());
        // The form has not been shown here, so its size is already fixed by the constructor.
        QCOMPARE(form.size(), r.size());
        QCOMPARE(form.minimumSize(), form.maximumSize()); // not resizable
    }

    // Positions count depth first: a child node takes the next position, and
    // the text never matters.
    void despachoPorPosicao_data() {
        QTest::addColumn<QByteArray>("menu");
        QTest::addColumn<int>("posicao");
        QTest::addColumn<int>("modulo"); // -1: nothing opens
        QTest::newRow("seis raizes, posicao 2") << kSeisLinhas << 2 << 2;
        QTest::newRow("texto nao importa")
            << QByteArray("Suporte\nBackup\nClientes\nX\nY\nZ\n") << 2 << 2;
        // In this menu A is 0, Filho 1, B 2 and C 3. Position 1 is a child and still opens module
        // 1, and B, though only the second root, opens module 2.
        QTest::newRow("filho na posicao 1") << QByteArray("A\n\tFilho\nB\nC\nD\nE\nF\n") << 1 << 1;
        QTest::newRow("irmao empurrado para 2")
            << QByteArray("A\n\tFilho\nB\nC\nD\nE\nF\n") << 2 << 2;
        QTest::newRow("posicao 5") << kSeisLinhas << 5 << 5;
        // The seventh node exists and can be clicked, but only positions 0 to 5 have a module
        // registered.
        QTest::newRow("posicao 6 nao abre") << QByteArray("A\nB\nC\nD\nE\nF\nG\n") << 6 << -1;
    }
    void despachoPorPosicao() {
        QFETCH(QByteArray, menu);
        QFETCH(int, posicao);
        QFETCH(int, modulo);
        PartidaSemInternet partida(menu);
        TMenuPrincipalForm1& form = partida.form;
        // clica() cannot reach a child whose parent is collapsed, because such a node has no
        // rectangle in the view.
        form.TreeView1->expandAll();
        QVERIFY(partida.mostra());
        clica(form, posicao);
        // All six counters are checked, so a click that opened a second module as well would fail.
        // With modulo -1 no p matches and each of them must be 0.
        for (int p = 0; p < 6; ++p)
            QCOMPARE(aberturas[p], p == modulo ? 1 : 0);
        if (modulo >= 0) {
            QVERIFY(Modulos[modulo]);
            QCOMPARE(Modulos[modulo]->moldura()->mdiArea(), form.MdiArea1);
        }
        // The selection is cleared after the click whether or not a module opened.
        QVERIFY(form.TreeView1->selectedItems().isEmpty());
    }

    void umModuloPorVez() {
        PartidaSemInternet partida;
        TMenuPrincipalForm1& form = partida.form;
        QVERIFY(partida.mostra());
        // The main window counts as one, so a result of 1 means that nothing else is open.
        QCOMPARE(form.janelasAbertas(), 1);

        clica(form, 2);
        QVERIFY(Modulos[2]);
        QCOMPARE(form.janelasAbertas(), 2);
        clica(form, 0); // another module is open: nothing
        QVERIFY(!Modulos[0]);
        QCOMPARE(aberturas[0], 0);
        QVERIFY(form.TreeView1->selectedItems().isEmpty());

        // A second window of the module's own (the open-quotes list) goes in front.
        QWidget outra;
        // A plain top-level widget that was never registered is counted as well, so the count is
        // not limited to module windows.
        outra.show();
        QCOMPARE(form.janelasAbertas(), 3);
        outra.close();

        clica(form, 2); // its own node brings it to the front
        // The opener was not called a second time: for a module already open, the click only
        // activates its window.
        QCOMPARE(aberturas[2], 1);
        QCOMPARE(form.MdiArea1->activeSubWindow(), Modulos[2]->moldura());
        QVERIFY(form.TreeView1->selectedItems().isEmpty());

        Modulos[2]->fecha();
        // The window goes away some time after fecha() returns, so this waits for the reference to
        // empty before the count is compared and another module opened.
        QTRY_VERIFY_WITH_TIMEOUT(!Modulos[2], 10000); // reference emptied on close
        QCOMPARE(form.janelasAbertas(), 1);
        clica(form, 0);
        QVERIFY(Modulos[0]);
    }

    void esperaContaComoJanela() {
        PartidaSemInternet partida;
        TMenuPrincipalForm1& form = partida.form;
        QVERIFY(partida.mostra());
        // The wait message is one more open window, so a click made while it is up is ignored just
        // as with a module open.
        CriaMensagemEspera();
        QVERIFY(MensagemEsperaForm1 && MensagemEsperaForm1->isVisible());
        QVERIFY(MensagemEsperaForm1->width() >= 392); // wider where the text needs it
        QCOMPARE(MensagemEsperaForm1->height(), 48);
        clica(form, 0);
        QVERIFY(!Modulos[0]);
        LiberaMensagemEspera();
        // Tested without waiting: the release empties the global pointer before it returns.
        QVERIFY(!MensagemEsperaForm1);
        clica(form, 0);
        QVERIFY(Modulos[0]);
    }

    // Closed by the user while shown, the wait window frees itself; the
    // caller's release afterwards, or a second one, does nothing.
    void mensagemEsperaLiberadaDuasVezes() {
        CriaMensagemEspera();
        // The QPointer turns null when the window is really destroyed, so the test can tell that
        // apart from the global pointer merely being emptied.
        QPointer<TMensagemEsperaForm1> janela = MensagemEsperaForm1;
        QVERIFY(janela);
        janela->close();
        QTRY_VERIFY_WITH_TIMEOUT(!janela, 10000);
        QVERIFY(!MensagemEsperaForm1);
        LiberaMensagemEspera();
        LiberaMensagemEspera();
        {
            // The object shows the message for as long as it lives; leaving the block releases it,
            // on an early return or exception too.
            MensagemEspera espera;
            QVERIFY(MensagemEsperaForm1);
        }
        QVERIFY(!MensagemEsperaForm1);
    }

    void fecharComModuloAberto() {
        // The second argument opens the data module before the form is built, which the checks on
        // TbConfigBackup need.
        PartidaSemInternet partida(kSeisLinhas, true);
        TMenuPrincipalForm1& form = partida.form;
        RoteiroDialogos& roteiro = partida.roteiro;
        TMD* md = MD;
        QVERIFY(partida.mostra());
        QVERIFY(md->TbConfigBackup.active()); // opened when shown
        clica(form, 4);
        QVERIFY(Modulos[4]);
        // close() returns false when the window refuses. The refusal has to come before any
        // shutdown step, which is why the table is checked below and must still be active.
        QVERIFY(!form.close());
        QCOMPARE(roteiro.textos("mensagem"),
                 QStringList{QStringLiteral(
                     "Feche todas os formulários antes de fechar este aplicativo!")});
        QVERIFY(form.isVisible());
        QVERIFY(Modulos[4]);
        QVERIFY(md->TbConfigBackup.active());

        Modulos[4]->fecha();
        QTRY_VERIFY_WITH_TIMEOUT(!Modulos[4], 10000);
        QVERIFY(form.close());
        QVERIFY(!md->TbConfigBackup.active());
        // Still the one dialog from the refused attempt: the second close went through without a
        // message.
        QCOMPARE(roteiro.caixas.size(), 1);
    }

    // The tick runs every hooked task; one that fails shows its error and
    // keeps neither the others nor the timer from going on.
    void tarefasDoMinuto() {
        PartidaSemInternet p;
        QStringList ordem;
        // The order of the two hooks matters. The failing task comes first, so "segunda" appears
        // in the list only if its error was caught around that task alone and not around the whole
        // tick.
        p.form.adicionaTarefaMinuto([&] {
            ordem << QStringLiteral("primeira");
            throw Erro(QStringLiteral("lembrete falhou"));
        });
        p.form.adicionaTarefaMinuto([&] { ordem << QStringLiteral("segunda"); });
        QCOMPARE(p.form.Timer1.interval(), 60000);
        QVERIFY(p.form.Timer1.isActive());
        // Fires the tick at once instead of waiting a minute. Timer and test are in the same
        // thread, so the tasks have already run when this returns.
        QVERIFY(QMetaObject::invokeMethod(&p.form.Timer1, "timeout"));
        QCOMPARE(ordem, (QStringList{QStringLiteral("primeira"), QStringLiteral("segunda")}));
        QCOMPARE(p.roteiro.textos(QStringLiteral("erro")),
                 QStringList{QStringLiteral("lembrete falhou")});
        QVERIFY(p.form.Timer1.isActive());
    }

    // "&Sair" (Alt+F4) ends the application without the close query; with a
    // module window open it asks first, and Cancel keeps everything open.
    void sairPerguntaComModuloAberto_data() {
        QTest::addColumn<bool>("comModulo");
        QTest::addColumn<bool>("resposta");
        // The value exec() returns: 0 when the menu item ended the application, 7 when it was
        // still running after the key, and 99 when the guard had to stop it.
        QTest::addColumn<int>("saida");
        QTest::newRow("só a janela principal") << false << true << 0;
        QTest::newRow("módulo aberto, OK") << true << true << 0;
        QTest::newRow("módulo aberto, Cancelar") << true << false << 7;
    }
    void sairPerguntaComModuloAberto() {
        QFETCH(bool, comModulo);
        QFETCH(bool, resposta);
        QFETCH(int, saida);
        PartidaSemInternet partida;
        TMenuPrincipalForm1& form = partida.form;
        QVERIFY(partida.mostra());
        // The shortcut is matched only in the active window, so being visible is not enough before
        // the key is sent.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        if (comModulo) {
            clica(form, 1);
            QVERIFY(Modulos[1]);
            QTest::mouseClick(Modulos[1]->Edit1, Qt::LeftButton);
            QTest::keyClicks(Modulos[1]->Edit1, "orcamento em digitacao");
        }
        partida.roteiro.responde({resposta});
        QCOMPARE(form.Sair1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
        // Posted so that the key arrives inside exec(), since a quit requested before the loop
        // starts would have no effect. If the key ends the application, the loop is left before
        // the inner timer can fire and the code stays 0.
        QTimer::singleShot(0, &form, [&] {
            QTest::keyClick(form.windowHandle(), Qt::Key_F4, Qt::AltModifier);
            // Still running after the key: the application stayed open.
            QTimer::singleShot(0, &form, [] { QCoreApplication::exit(7); });
        });
        // Bound to form, so a guard still pending when the row ends disappears with it and cannot
        // stop the loop of the next row.
        QTimer::singleShot(30000, &form, [] { QCoreApplication::exit(99); }); // hang guard
        QCOMPARE(QCoreApplication::exec(), saida);
        if (comModulo) {
            QCOMPARE(partida.roteiro.textos(QStringLiteral("confirma")),
                     QStringList{QStringLiteral(
                         "Há formulários abertos e o que não foi gravado neles será perdido. "
                         "Deseja sair do aplicativo assim mesmo?")});
            // Holds for both answers: even after OK the module window is not closed on the way
            // out, and its typed text is still there.
            QVERIFY(Modulos[1]); // not asked to close
            QCOMPARE(Modulos[1]->Edit1->text(), QStringLiteral("orcamento em digitacao"));
        } else {
            QVERIFY(partida.roteiro.caixas.isEmpty());
        }
    }

    // Alt+letter opens the menu of the window holding the focus: the module
    // window's own "&Arquivo" in it, the main window's from the tree.
    void mnemonicoDaJanelaComFoco() {
        PartidaSemInternet partida;
        TMenuPrincipalForm1& form = partida.form;
        // Replaces the entry for position 0 that the constructor of PartidaSemInternet made. The
        // next test that registers the modules puts the usual one back.
        registraModulo(0, {[]() -> QWidget* { return ComMenu; }, [] { abreJanela(ComMenu); }});
        QVERIFY(partida.mostra());
        QVERIFY(QTest::qWaitForWindowActive(&form));
        clica(form, 0);
        QPointer<JanelaComMenu> j = ComMenu;
        QVERIFY(j);
        QTest::mouseClick(j->Edit1, Qt::LeftButton);
        // The typed letter proves that the field has the focus, and comparing the text later shows
        // that Alt+A was not entered into it.
        QTest::keyClicks(j->Edit1, "x");
        for (int vez = 0; vez < 2; ++vez) { // Qt would alternate between the two menus
            // Sent to the top-level window, from which Qt looks for shortcuts and mnemonics, and
            // not straight to the field.
            QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::AltModifier);
            QTRY_COMPARE(QApplication::activePopupWidget(), j->menu.Arquivo1);
            QCOMPARE(j->menu.Arquivo1->activeAction(), j->menu.Sair1);
            QVERIFY(!form.Arquivo1->isVisible());
            QCOMPARE(j->Edit1->text(), QStringLiteral("x"));
            QTest::keyClick(form.windowHandle(), Qt::Key_Escape); // closes the menu only
            QTRY_VERIFY(!QApplication::activePopupWidget());
            // Esc is also the shortcut of this window's own Sair, so a key that got past the open
            // menu would have closed the window.
            QVERIFY(j);
        }
        // Enter on its highlighted "Sair" closes the module window.
        QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), j->menu.Arquivo1);
        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        QTRY_VERIFY(!j);
        QVERIFY(form.isVisible());

        // The focus in the tree: the main window's own menu.
        clica(form, 0);
        QVERIFY(ComMenu);
        // The click has just opened the module window, so the focus is moved back to the tree
        // before the key is tried.
        form.TreeView1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form.TreeView1);
        QTest::keyClick(form.windowHandle(), Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), form.Arquivo1);
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        ComMenu->fecha();
        QTRY_VERIFY(!ComMenu);
    }

    // A module window found minimised (its frame has no restore of its own)
    // comes back restored when its tree node is clicked.
    void noDaArvoreRestauraJanelaMinimizada() {
        PartidaSemInternet partida;
        TMenuPrincipalForm1& form = partida.form;
        QVERIFY(partida.mostra());
        clica(form, 3);
        QVERIFY(Modulos[3]);
        QVERIFY(!Modulos[3]->moldura()->isMinimized());
        // The click that follows must find the existing window and restore it; the counter staying
        // at 1 shows that no second opening took place.
        Modulos[3]->moldura()->showMinimized();
        clica(form, 3);
        QCOMPARE(aberturas[3], 1);
        QVERIFY(!Modulos[3]->moldura()->isMinimized());
        QVERIFY(Modulos[3]->Edit1->isVisible());
        QCOMPARE(form.MdiArea1->activeSubWindow(), Modulos[3]->moldura());
    }

    // The wait message shows its whole text whatever face stands in for
    // Tahoma; it keeps its designed size where the text fits in it.
    void mensagemEsperaMostraOTextoInteiro_data() {
        QTest::addColumn<QString>("substituta");
        QTest::newRow("a da máquina") << QString();
        QTest::newRow("larga e fixa") << QStringLiteral("Liberation Mono");
        QTest::newRow("serifada") << QStringLiteral("DejaVu Serif");
        QTest::newRow("estreita") << QStringLiteral("Liberation Sans Narrow");
    }
    void mensagemEsperaMostraOTextoInteiro() {
        QFETCH(QString, substituta);
        // A substitution has an effect only for a family that is not installed, so with Tahoma
        // present the row would test nothing. The row with the empty name leaves the choice of
        // face to the machine.
        if (!substituta.isEmpty()) {
            if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
                QSKIP("Tahoma is installed: no face stands in for it");
            QFont::insertSubstitution(QStringLiteral("Tahoma"), substituta);
        }
        // Substitutions belong to the whole process. The guard removes them on each way out,
        // including the early return of a failed check, so later rows and tests do not inherit the
        // face.
        const auto desfaz =
            qScopeGuard([] { QFont::removeSubstitutions(QStringLiteral("Tahoma")); });
        CriaMensagemEspera();
        TMensagemEsperaForm1* j = MensagemEsperaForm1;
        QVERIFY(j);
        if (!substituta.isEmpty())
            QCOMPARE(QFontInfo(j->Label1->font()).family(), substituta);
        const QString texto = QStringLiteral("Aguarde, realizando o processamento...");
        QCOMPARE(j->Label1->text(), texto);
        // Measured with the label's own font after substitution, so a wider face gives a larger
        // number and the label has to have grown with it.
        const int largura = QFontMetrics(j->Label1->font()).horizontalAdvance(texto);
        QVERIFY2(largura <= j->Label1->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(largura).arg(j->Label1->width())));
        QVERIFY(j->rect().contains(j->Label1->geometry()));
        QVERIFY(j->width() >= 392);
        QCOMPARE(j->height(), 48);
        // A text 300 pixels wide gives 340, below 392, so the window must be exactly 392. At 360
        // the sum is 400, and only the lower bound above applies.
        if (largura + 40 < 392)
            QCOMPARE(j->width(), 392);
        LiberaMensagemEspera();
    }

    void imagemCarregadaQuandoExiste_data() {
        QTest::addColumn<bool>("existe");
        QTest::newRow("existe") << true;
        QTest::newRow("ausente") << false;
    }
    void imagemCarregadaQuandoExiste() {
        QFETCH(bool, existe);
        Ambiente amb;
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        // The setting names this path in both rows; the file itself is created only in the first,
        // so the second tests a configured picture that is not there.
        const QString arquivo = amb.pasta() + QStringLiteral("/Imagens/MenuRavelo.png");
        amb.define(QStringLiteral("MenuPrincipal/Imagem"), arquivo);
        if (existe) {
            QDir().mkpath(amb.pasta() + QStringLiteral("/Imagens"));
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(Qt::red);
            QVERIFY(img.save(arquivo));
        }
        escreve(caminhos::arquivoMenu(), kSeisLinhas);
        amb.abreMD();
        RoteiroDialogos roteiro;
        TMenuPrincipalForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A pixmap still 40 by 30 was not scaled to the label; a missing file leaves it null.
        if (existe)
            QCOMPARE(form.Image1->pixmap().size(), QSize(40, 30));
        else
            QVERIFY(form.Image1->pixmap().isNull());
        QCOMPARE(form.Image1->alignment(), Qt::AlignCenter);
        QVERIFY(!form.Image1->hasScaledContents());
    }

    // Focus highlight: the four kinds of control turn money green while
    // focused and back when left; everything else never changes.
    void destaqueDoFoco() {
        Ambiente amb;
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        escreve(caminhos::arquivoMenu(), kSeisLinhas);
        RoteiroDialogos roteiro;
        TMenuPrincipalForm1 form;
        registraTeste();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const QColor verde(192, 220, 192);
        const QColor normal = QApplication::palette().color(QPalette::Base);
        // Reads the colour from the control's palette, not from the painted pixels, so the test
        // does not depend on the style or on when a repaint happens.
        auto fundo = [](QWidget* w) { return w->palette().color(QPalette::Base); };

        // Only the main window open: nothing is coloured.
        QLineEdit solta(form.StatusBar1);
        // This field sits in the main window's status bar. It is declared after form and therefore
        // destroyed before it, so its parent never tries to delete an object that lives on the
        // stack.
        solta.show();
        solta.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), &solta);
        QCOMPARE(fundo(&solta), normal);

        clica(form, 0);
        JanelaTeste* j = Modulos[0];
        QVERIFY(j);
        const QList<QWidget*> coloridos = {j->Edit1, j->Edit2, j->Memo1, j->ComboBox1,
                                           j->ComboBox2};
        // Each control is compared with the other four while it has the focus, so the one just
        // left must be back to normal by the time the next turns green.
        for (QWidget* w : coloridos) {
            w->setFocus();
            QTRY_COMPARE(fundo(w), verde);
            for (QWidget* outro : coloridos)
                if (outro != w)
                    QCOMPARE(fundo(outro), normal);
        }
        // The last control coloured was ComboBox2. Moving on to a control that is never coloured
        // must still restore the one left behind.
        j->EditDados1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), j->EditDados1);
        QCOMPARE(fundo(j->ComboBox2), normal);
        // The editable combo's edit line keeps no colour of its own either.
        QCOMPARE(fundo(j->ComboBox2->lineEdit()), normal);
        QCOMPARE(fundo(j->EditDados1), normal);

        j->Button1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), j->Button1);
        QCOMPARE(fundo(j->Button1), normal);

        // A grid's cell editor is a line edit too, and stays uncoloured.
        j->Grade1->setFocus();
        // A new table has no items, only empty cells, and editItem needs one. The comma expression
        // creates the item and then yields it.
        j->Grade1->editItem(j->Grade1->item(0, 0) ? j->Grade1->item(0, 0)
                                                  : (j->Grade1->setItem(0, 0, new QTableWidgetItem),
                                                     j->Grade1->item(0, 0)));
        // The editor is created by the grid and takes the focus itself, so it is reached through
        // focusWidget(). The check that follows rules out the window's own two line edits.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QLineEdit* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != j->Edit1 && editor != j->Edit2);
        QCOMPARE(fundo(editor), normal);
        QCOMPARE(fundo(j->Grade1), normal);

        // The focused control's window closes: the destroyed control is
        // forgotten, and the next focus change does not touch it.
        j->Edit1->setFocus();
        QTRY_COMPARE(fundo(j->Edit1), verde);
        // Closed while Edit1 is still green, so the control to be restored at the next focus
        // change no longer exists by then.
        j->fecha();
        QTRY_VERIFY_WITH_TIMEOUT(!Modulos[0], 10000);
        solta.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), &solta);
        // The module is gone and only the main window is left, so this field stays uncoloured, as
        // it did at the start.
        QCOMPARE(fundo(&solta), normal);
    }
};

RAVELO_TEST_MAIN(TesteMenuPrincipal)
#include "tst_shell_menuprincipal.moc"
