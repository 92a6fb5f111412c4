#include "Principal.h"
#include "RoteiroDialogos.h"

#include "Erro.h"
#include "shell/JanelaModulo.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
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
    }
    ~JanelaComMenu() override { encerra(); }
    MenuArquivo menu;
    QLineEdit* Edit1;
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

} // namespace

class TesteJanelaModulo : public QObject {
    Q_OBJECT

private slots:
    void init() { defineAreaPrincipal(&m_area); }
    void cleanup() {
        m_area.closeAllSubWindows();
        QTRY_VERIFY(!Janela);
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

private:
    QMdiArea m_area;
};

RAVELO_TEST_MAIN(TesteJanelaModulo)
#include "tst_shell_janelamodulo.moc"
