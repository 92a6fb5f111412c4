#include "Principal.h"
#include "RoteiroDialogos.h"

#include "Erro.h"
#include "shell/JanelaModulo.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

// A module window with the shared menu; counts its close steps.
class JanelaComMenu : public JanelaModulo {
public:
    explicit JanelaComMenu(std::function<void()> aoSair = {}) {
        auto* raiz = new QVBoxLayout(this);
        menu = criaMenuArquivo(raiz, std::move(aoSair));
        raiz->addWidget(Edit1 = new QLineEdit(this));
        raiz->addWidget(ComboBox1 = new QComboBox(this));
        ComboBox1->addItems({QStringLiteral("RES"), QStringLiteral("COM")});
        raiz->addWidget(ComboBox2 = new QComboBox(this));
        ComboBox2->setEditable(true);
        ComboBox2->addItems({QStringLiteral("ana@x.com"), QStringLiteral("alberto@x.com")});
        ComboBox2->setEditText(QString());
        ComboBox2->completer()->setCompletionMode(QCompleter::PopupCompletion);
    }
    ~JanelaComMenu() override { encerra(); }
    MenuArquivo menu;
    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    int fechamentos = 0;
    bool falhaAoFechar = false;

protected:
    void FormClose() override {
        ++fechamentos;
        if (falhaAoFechar)
            throw Erro(QStringLiteral("falha ao fechar"));
    }
};

JanelaComMenu* Janela = nullptr;
JanelaComMenu* Segunda = nullptr;
JanelaComMenu* Terceira = nullptr;

// Under X11 the keys reach the focused top-level window; Qt hands them to
// the pop-up open in it. Sent the same way here.
void tecla(QWidget* janela, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(janela->window()->windowHandle(), k, mods);
}

} // namespace

class TesteJanelaModulo : public QObject {
    Q_OBJECT

private slots:
    void init() { defineAreaPrincipal(&m_area); }
    void cleanup() {
        m_area.closeAllSubWindows();
        QTRY_VERIFY(!Janela && !Segunda && !Terceira);
        defineAreaPrincipal(nullptr);
    }

    void menuArquivoSairComEsc() {
        m_area.show();
        JanelaComMenu* j = abreJanela(Janela);
        QCOMPARE(j->menu.Arquivo1->title(), QStringLiteral("&Arquivo"));
        QCOMPARE(j->menu.Sair1->text(), QStringLiteral("&Sair"));
        QCOMPARE(j->menu.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
        QCOMPARE(j->layout()->menuBar(), j->menu.MainMenu1);
        j->Edit1->setFocus();
        QTest::keyClick(j->Edit1, Qt::Key_Escape);
        QTRY_VERIFY(!Janela);
    }

    void sairChamaAcaoDaJanela() {
        int chamadas = 0;
        Janela = new JanelaComMenu([&chamadas] { ++chamadas; });
        Janela->menu.Sair1->trigger();
        QCOMPARE(chamadas, 1);
        delete Janela;
        Janela = nullptr;
    }

    // FormClose and fechada() run once, whether the window closes, is
    // destroyed after closing, or is destroyed without a close event.
    void fechamentoUmaVezSo_data() {
        QTest::addColumn<bool>("fechaAntes");
        QTest::newRow("fechada e destruída") << true;
        QTest::newRow("destruída sem fechar") << false;
    }
    void fechamentoUmaVezSo() {
        QFETCH(bool, fechaAntes);
        auto* j = new JanelaComMenu;
        int sinais = 0;
        int contagemNoSinal = -1;
        connect(j, &JanelaModulo::fechada, [&] {
            ++sinais;
            contagemNoSinal = j->fechamentos;
        });
        if (fechaAntes) {
            j->close();
            QVERIFY(j->encerrada());
            j->close();
        }
        const int antes = j->fechamentos;
        delete j;
        QCOMPARE(sinais, 1);
        QCOMPARE(contagemNoSinal, 1); // the signal follows FormClose
        QCOMPARE(antes, fechaAntes ? 1 : 0);
    }

    // The hand-off reaches the opener only while the opener still lives.
    void fechadaSoChegaAoAbridorAberto() {
        auto* aberta = new JanelaComMenu;
        int avisos = 0;
        {
            QObject abridor;
            connect(aberta, &JanelaModulo::fechada, &abridor, [&] { ++avisos; });
        }
        aberta->close();
        QCOMPARE(avisos, 0);
        delete aberta;
    }

    void erroAoFecharVaiAoTratadorEFechaMesmoAssim() {
        RoteiroDialogos roteiro;
        auto* j = new JanelaComMenu;
        j->falhaAoFechar = true;
        bool sinal = false;
        connect(j, &JanelaModulo::fechada, [&] { sinal = true; });
        j->close();
        QVERIFY(sinal);
        QCOMPARE(roteiro.textos(QStringLiteral("erro")),
                 QStringList{QStringLiteral("falha ao fechar")});
        delete j;
    }

    // Esc first closes the open list, completer or menu; the window and what
    // was chosen or typed stay. Only the next Esc closes the window.
    void escFechaPrimeiroALista_data() {
        QTest::addColumn<QString>("lista");
        QTest::newRow("lista aberta com o mouse") << "clique";
        QTest::newRow("lista aberta com Alt+Baixo") << "teclado";
        QTest::newRow("lista de sugestões ao digitar") << "sugestoes";
        QTest::newRow("menu Arquivo aberto") << "menu";
    }
    void escFechaPrimeiroALista() {
        QFETCH(QString, lista);
        mostraArea();
        JanelaComMenu* j = abreJanela(Janela);
        QTest::mouseClick(j->Edit1, Qt::LeftButton);
        QTest::keyClicks(j->Edit1, "texto");
        QWidget* esperada = nullptr;
        if (lista == QLatin1String("clique")) {
            QTest::mouseClick(j->ComboBox1, Qt::LeftButton);
            esperada = j->ComboBox1->view()->window();
        } else if (lista == QLatin1String("teclado")) {
            QTest::mouseClick(j->Edit1, Qt::LeftButton);
            QTest::keyClick(j->Edit1, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), j->ComboBox1);
            tecla(j, Qt::Key_Down, Qt::AltModifier);
            esperada = j->ComboBox1->view()->window();
        } else if (lista == QLatin1String("sugestoes")) {
            QTest::mouseClick(j->ComboBox2->lineEdit(), Qt::LeftButton);
            QTest::keyClicks(j->ComboBox2->lineEdit(), "a");
            esperada = j->ComboBox2->completer()->popup();
        } else {
            QTest::mouseClick(
                j->menu.MainMenu1, Qt::LeftButton, {},
                j->menu.MainMenu1->actionGeometry(j->menu.Arquivo1->menuAction()).center());
            esperada = j->menu.Arquivo1;
        }
        QTRY_COMPARE(QApplication::activePopupWidget(), esperada);
        tecla(j, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(Janela);
        QVERIFY(j->isVisible());
        QCOMPARE(j->Edit1->text(), QStringLiteral("texto"));
        if (lista == QLatin1String("sugestoes"))
            QCOMPARE(j->ComboBox2->currentText(), QStringLiteral("a"));
        // The offscreen platform leaves a closed menu as the active window,
        // where a window manager gives activation back to the frame.
        if (QApplication::activeWindow() != &m_area)
            mostraArea();
        tecla(j, Qt::Key_Escape);
        QTRY_VERIFY(!Janela);
    }

    // The window that opened another is active again, with its focus, when
    // that one closes; not the window the area would pick by itself.
    void abridorVoltaQuandoAAbertaFecha() {
        mostraArea();
        JanelaComMenu* a = abreJanela(Janela);
        QTest::mouseClick(a->Edit1, Qt::LeftButton);
        JanelaComMenu* b = abreJanela(Segunda); // opened from a
        QTest::mouseClick(b->Edit1, Qt::LeftButton);
        QTest::keyClicks(b->Edit1, "para");
        JanelaComMenu* c = abreJanela(Terceira); // opened from b
        QCOMPARE(m_area.activeSubWindow(), c->moldura());
        QTest::mouseClick(c->Edit1, Qt::LeftButton);
        tecla(c, Qt::Key_Escape);
        QTRY_VERIFY(!Terceira);
        QTRY_COMPARE(m_area.activeSubWindow(), b->moldura());
        QTRY_COMPARE(QApplication::focusWidget(), b->Edit1);
        QCOMPARE(b->Edit1->text(), QStringLiteral("para"));

        // The opener closed first: nothing to go back to, the area chooses.
        c = abreJanela(Terceira);
        QPointer<QMdiSubWindow> molduraB = b->moldura();
        b->fecha();
        QTRY_VERIFY(!Segunda && !molduraB);
        m_area.setActiveSubWindow(c->moldura());
        tecla(c, Qt::Key_Escape);
        QTRY_VERIFY(!Terceira);
        QTRY_COMPARE(m_area.activeSubWindow(), a->moldura());
    }

    // A frame with only the system-menu icon offers no restore: bringing a
    // minimised window to the front restores it.
    void trazerParaFrenteRestaura() {
        mostraArea();
        JanelaComMenu* j = abreJanela(Janela);
        QVERIFY(!j->moldura()->isMinimized());
        j->moldura()->showMinimized(); // left so by some earlier state
        QVERIFY(abreJanela(Janela) == j);
        QVERIFY(!j->moldura()->isMinimized());
        QVERIFY(j->Edit1->isVisible());
        QCOMPARE(m_area.activeSubWindow(), j->moldura());
    }

private:
    void mostraArea() {
        m_area.resize(800, 600);
        m_area.show();
        m_area.activateWindow();
        QApplication::setActiveWindow(&m_area);
        QVERIFY(QTest::qWaitForWindowActive(&m_area));
    }

    QMdiArea m_area;
};

RAVELO_TEST_MAIN(TesteJanelaModulo)
#include "tst_shell_janelamodulo.moc"
