#include "Ambiente.h"
#include "Principal.h"
#include "RoteiroDialogos.h"

#include "app/Modulos.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "db/Query.h"
#include "email/TCadEmailForm1.h"
#include "email/TEnviarEmailForm1.h"
#include "shell/JanelaModulo.h"
#include "shell/TMenuPrincipalForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Stands in for the quote wizard, which opens the send window.
class Assistente : public JanelaModulo {
public:
    Assistente() {
        auto* l = new QVBoxLayout(this);
        l->addWidget(Edit1 = new QLineEdit(this));
    }
    QLineEdit* Edit1;
};
Assistente* AssistenteForm = nullptr;

// The main window started off-line with the e-mail module in its tree.
struct Principal {
    Principal() : preparado(prepara(amb)) { registraModulos(); }
    static bool prepara(Ambiente& amb) {
        amb.abreMD();
        amb.define(QStringLiteral("Download/Conexao"), QStringLiteral("nao"));
        QDir().mkpath(QFileInfo(caminhos::arquivoMenu()).absolutePath());
        QFile menu(caminhos::arquivoMenu());
        return menu.open(QIODevice::WriteOnly) &&
               menu.write("Clientes\nE-mail\nOrcamentos\nEtiquetas\nBackup\nSuporte\n") > 0;
    }
    bool mostra() {
        form.show();
        QApplication::setActiveWindow(&form);
        return QTest::qWaitForWindowActive(&form);
    }
    void clica(int posicao) {
        QTreeWidgetItem* no = form.noDaPosicao(posicao);
        QVERIFY(no);
        QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {},
                          form.TreeView1->visualItemRect(no).center());
    }
    // Keys reach the focused top-level window, which hands them on.
    void tecla(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(form.windowHandle(), k, mods);
    }

    Ambiente amb;
    bool preparado;
    RoteiroDialogos roteiro;
    TMenuPrincipalForm1 form;
};

// The window shows in the normal state inside the work area, active, and
// takes what the user types.
void alcancavel(Principal& p, TCadEmailForm1* f) {
    QVERIFY(f);
    QMdiSubWindow* moldura = f->moldura();
    QVERIFY(moldura);
    QVERIFY(!moldura->isMinimized());
    QCOMPARE(p.form.MdiArea1->activeSubWindow(), moldura);
    QVERIFY(f->Edit1->isVisible());
    QWidget* visor = p.form.MdiArea1->viewport();
    QVERIFY(visor->rect().contains(QRect(f->Edit1->mapTo(visor, QPoint()), f->Edit1->size())));
    QTest::mouseClick(f->Edit1, Qt::LeftButton);
    QTest::keyClicks(f->Edit1, "ravelo");
    QCOMPARE(f->Edit1->text(), QStringLiteral("ravelo"));
}

} // namespace

// The account window can be reached wherever it is opened from.
class TesteAberturaEmail : public QObject {
    Q_OBJECT
private slots:
    void pelaArvore() {
        Principal p;
        QVERIFY(p.preparado);
        QVERIFY(p.mostra());
        p.clica(1);
        TCadEmailForm1* f = CadEmailForm1;
        alcancavel(p, f);
        // Its node again: the same window, still in reach, what was typed kept.
        p.clica(1);
        QCOMPARE(CadEmailForm1, f);
        QVERIFY(!f->moldura()->isMinimized());
        QCOMPARE(p.form.MdiArea1->activeSubWindow(), f->moldura());
        QCOMPARE(f->Edit1->text(), QStringLiteral("ravelo"));
        QVERIFY(p.roteiro.textos(QStringLiteral("erro")).isEmpty());
    }

    // From the send window's "&Ferramentas" menu, by keys; when the account
    // window closes, the send window (not the wizard behind it) has the
    // focus again, with what was typed in it.
    void peloMenuDoEnvio() {
        Principal p;
        QVERIFY(p.preparado);
        QVERIFY(p.mostra());
        // The wizard leaves MD->Query1 on the quote's client.
        db::Query cliente;
        cliente.setSql({QStringLiteral("SELECT * FROM CadClientes")});
        cliente.open();
        cliente.append();
        cliente.fieldByName(QStringLiteral("Nome")).setString(QStringLiteral("JOSÉ DA SILVA"));
        cliente.post();
        MD->Query1.setSql({QStringLiteral("SELECT * FROM CadClientes")});
        MD->Query1.open();
        Assistente* assistente = abreJanela(AssistenteForm);
        QTest::mouseClick(assistente->Edit1, Qt::LeftButton);
        TEnviarEmailForm1* envio = TEnviarEmailForm1::abre(); // as the wizard does
        QVERIFY(envio);
        QTest::mouseClick(envio->Edit1, Qt::LeftButton);
        QTest::keyClicks(envio->Edit1, "Orcamento 12");
        p.tecla(Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), envio->Ferramentas1);
        p.tecla(Qt::Key_C);
        QTRY_VERIFY(CadEmailForm1);
        alcancavel(p, CadEmailForm1);

        p.tecla(Qt::Key_Escape);
        QTRY_VERIFY(!CadEmailForm1);
        QTRY_COMPARE(p.form.MdiArea1->activeSubWindow(), envio->moldura());
        // The focus is back in the send window (where the lists' refill or the
        // user left it), not in the wizard behind it.
        QTRY_VERIFY(QApplication::focusWidget() &&
                    envio->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(envio->Edit1->text(), QStringLiteral("Orcamento 12"));
        QVERIFY2(p.roteiro.textos(QStringLiteral("erro")).isEmpty(),
                 qPrintable(p.roteiro.textos(QStringLiteral("erro")).join('|')));
        envio->fecha();
        assistente->fecha();
        QTRY_VERIFY(!EnviarEmailForm1 && !AssistenteForm);
    }
};

RAVELO_TEST_MAIN(TesteAberturaEmail)
#include "tst_email_abertura.moc"
