/*
 * Drives the client registry window with simulated clicks and keys, then checks its boxes, the
 * focus, the message boxes and the stored rows. Each test builds a CenarioClientes; where clients
 * are needed at opening, they are inserted first, because the window shows the first record when
 * it opens. The scenario's roteiro records the message boxes and supplies queued answers, so those
 * must be queued before the click or key that raises the question. Saving, browsing and deleting
 * are judged both on the window and on the shared queries in MD, since the two must stay on the
 * same client.
 */
#include "Arquivos.h"
#include "CenarioClientes.h"
#include "Principal.h"

#include "Erro.h"
#include "app/Modulos.h"
#include "clients/DocumentoMascarado.h"
#include "data/Caminhos.h"
#include "data/ImportacaoCep.h"
#include "db/Connection.h"
#include "shell/JanelaModulo.h"
#include "ui/GradeDados.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>

namespace {

// The check digits are right, so leaving the box raises no question. The first comes from weights
// 10 down to 2 over 529982247: the sum is 295, 295 mod 11 is 9, and 11 - 9 gives 2. The invalid
// cases below change the final 5 to 6.
const QString kCpfA = QStringLiteral("529.982.247-25");
const QString kCpfB = QStringLiteral("111.444.777-35");
const QString kCnpjA = QStringLiteral("11.222.333/0001-81");
// A CNPJ with letters. A letter counts as its ASCII code less 48, so A is 17; the twelve leading
// characters sum to 459 with their weights, 459 mod 11 is 8, and 11 - 8 gives the first check
// digit, 3.
const QString kCnpjAlfa = QStringLiteral("12.ABC.345/01DE-35");

// Null when no widget of the application holds the focus, so a lost focus fails an equality check
// against a box instead of crashing.
QWidget* foco() {
    return QApplication::focusWidget();
}

} // namespace

// Qt Test runs the private slots one by one, pairing a slot with its _data table where there is
// one. The class keeps no state, so a test can't rely on records made by another.
class TesteCadastro : public QObject {
    Q_OBJECT
private slots:
    void janelaEControles() {
        CenarioClientes c;
        QVERIFY(c.ok);
        TCadClientesForm1* f = c.abreCadastro();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QStringLiteral("Cadastro de Clientes"));
        // QRect takes the position and then the size: the window stands at 5,5 and measures 750 by
        // 535.
        QCOMPARE(f->janela()->geometry(), QRect(5, 5, 750, 535));
        // Every bottom-row button keeps the focus where it was.
        const QList<QPair<const char*, const char*>> rodape = {
            {"SpeedButton7", "Voltar"},
            {"SpeedButton6", "Avançar"},
            {"SpeedButton5", "&Localizar"},
            {"SpeedButton4", "&Excluir"},
            {"SpeedButton2", "&Gravar"},
            {"SpeedButton1", "&Novo"},
            {"SpeedButton8", "&Excluir Endereço"},
            {"SpeedButton9", "&Excluir Telefone"}};
        // The buttons are found by object name, so renaming one breaks this check even if the
        // window looks the same.
        for (const auto& [nome, texto] : rodape) {
            auto* b = f->findChild<QPushButton*>(QLatin1String(nome));
            QVERIFY2(b, nome);
            // The captions are narrow strings holding accented letters, so they are converted from
            // UTF-8 before comparing.
            QCOMPARE(b->text(), QString::fromUtf8(texto));
            // Without focus of its own, a clicked button does not make the current box run its
            // exit checks. gravarNaoSaiDaCaixaCpf depends on this.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(f->PageControl1->tabText(0), QStringLiteral("DADOS ENDEREÇO"));
        QCOMPARE(f->PageControl1->tabText(1), QStringLiteral("DADOS TELEFONE"));
        QCOMPARE(f->GroupBox2->title(), QStringLiteral("ENDEREÇO"));
        QCOMPARE(f->GroupBox3->title(), QStringLiteral("CONTATOS"));
        // QFontInfo describes the font really in use after matching, where QFont would only repeat
        // what was asked for.
        QVERIFY(QFontInfo(f->Edit1->font()).fixedPitch());
        QVERIFY(QFontInfo(f->MaskEdit2->font()).fixedPitch());
        QCOMPARE(f->Edit1->maxLength(), 54);
        QCOMPARE(f->Edit4->maxLength(), 9); // 8 digits and the hyphen
        // displayText() includes the mask's separators and blanks, so an empty box is compared
        // with the blank mask and not with an empty string.
        QCOMPARE(f->MaskEdit1->displayText(), kCpfEmBranco);
        // An empty list: nothing to attach addresses or contacts to.
        QVERIFY(!f->GroupBox2->isEnabled());
        QVERIFY(!f->GroupBox3->isEnabled());
        QCOMPARE(foco(), f->Edit1);
    }

    // Opens the window through its module entry instead of the scenario's shortcut. The entry must
    // report no window at first, then the very window CadClientesForm1 stands for, and a second
    // abre() must not add another to the area.
    void abreNaPosicaoZeroDoMenu() {
        CenarioClientes c;
        registraModulos();
        const EntradaModulo* e = moduloDaPosicao(0);
        QVERIFY(e);
        QVERIFY(!e->janelaAberta());
        e->abre();
        QVERIFY(CadClientesForm1);
        QCOMPARE(e->janelaAberta(), CadClientesForm1->janela());
        e->abre(); // brings the same window to the front
        QCOMPARE(c.area.subWindowList().size(), 1);
    }

    void novoEGravar() {
        CenarioClientes c;
        // Gives the list a client before the new one, so that saving over it or staying on it
        // would be noticed.
        registros::cliente(QStringLiteral("PRIMEIRO"));
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        // novoCliente() holds "S" while a new client is being entered and goes back to empty text
        // once the entry is saved or dropped.
        QCOMPARE(f->novoCliente(), QStringLiteral("S"));
        QVERIFY(f->Edit1->text().isEmpty());
        QVERIFY(!f->GroupBox2->isEnabled());
        // A client not yet saved has no code for addresses to hang on, so the address query is
        // closed and its group disabled until the save.
        QVERIFY(!MD->QyCadClientesEnd.active());
        CenarioClientes::digita(f->Edit1, QStringLiteral("maria souza"));
        CenarioClientes::digita(f->Edit2, QStringLiteral("moveis maria"));
        // Only the digits are typed; the mask puts in the dots and the hyphen, and the number is
        // stored with them.
        CenarioClientes::digita(f->MaskEdit1, QStringLiteral("52998224725"));
        QCOMPARE(f->Edit1->text(), QStringLiteral("MARIA SOUZA"));
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(),
                 QStringList{QStringLiteral("Gravação realizada com sucesso!")});
        // The code is taken from the list's current record, so this also relies on the save
        // leaving the list on the new client.
        const int codigo = MD->QyCadClientes.fieldByName(QStringLiteral("CodCliente")).asInteger();
        QVERIFY(codigo > 1);
        QCOMPARE(CenarioClientes::campo(codigo, QStringLiteral("Nome")),
                 QStringLiteral("MARIA SOUZA"));
        QCOMPARE(CenarioClientes::campo(codigo, QStringLiteral("Fantasia")),
                 QStringLiteral("MOVEIS MARIA"));
        QCOMPARE(CenarioClientes::campo(codigo, QStringLiteral("CPF")), kCpfA);
        // The type was not entered anywhere: it follows from the CPF being filled and the CNPJ
        // blank.
        QCOMPARE(CenarioClientes::campo(codigo, QStringLiteral("Tipo")), QStringLiteral("F"));
        QCOMPARE(f->novoCliente(), QString());
        QCOMPARE(f->Edit1->text(), QStringLiteral("MARIA SOUZA"));
        QVERIFY(f->GroupBox2->isEnabled());
    }

    void gravarExigeNome() {
        CenarioClientes c;
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.roteiro.ultimo(), QStringLiteral("É necessário preencher os dados do cliente!"));
        // The refused save must not leave an empty row behind; the list started empty and is still
        // empty.
        QVERIFY(MD->QyCadClientes.isEmpty());
    }

    // Tipo follows the numbers present when saving.
    void tipo_data() {
        // The first three columns are stored before the window opens, the next two are typed, and
        // the last three are what the row must hold after saving. An empty typed value means that
        // the box is left alone.
        QTest::addColumn<QString>("cpf");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("digitaCpf");
        QTest::addColumn<QString>("digitaCnpj");
        QTest::addColumn<QString>("cpfGravado");
        QTest::addColumn<QString>("cnpjGravado");
        QTest::addColumn<QString>("tipoGravado");
        // The CPF is not erased by hand: typing the CNPJ blanks it, and the save then stores it as
        // empty and turns the type to J.
        QTest::newRow("F vira J: cpf apagado, cnpj digitado") << kCpfA << ""
                                                              << "F"
                                                              << ""
                                                              << "11222333000181"
                                                              << "" << kCnpjA << "J";
        QTest::newRow("J vira F: cpf digitado limpa o cnpj") << "" << kCnpjA << "J"
                                                             << "52998224725"
                                                             << "" << kCpfA << ""
                                                             << "F";
        // Nothing is typed, so both numbers survive the save. The CNPJ decides when both are
        // present, which corrects the stored F to J.
        QTest::newRow("os dois gravados: J") << kCpfA << kCnpjA << "F"
                                             << ""
                                             << "" << kCpfA << kCnpjA << "J";
        // With neither number there is nothing to derive the type from, so the stored one is kept.
        QTest::newRow("nenhum: tipo fica") << ""
                                           << ""
                                           << "F"
                                           << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "F";
        // The letters are typed in lower case and stored in upper case, with the mask's
        // punctuation.
        QTest::newRow("cnpj alfanumerico") << ""
                                           << ""
                                           << ""
                                           << ""
                                           << "12abc34501de35"
                                           << "" << kCnpjAlfa << "J";
        // Six digits fill two groups, and the empty places are stored as blanks: 529.982. then
        // three blanks, the hyphen and two blanks, 14 characters in all. A partly filled CPF still
        // makes the type F.
        QTest::newRow("cpf parcial guarda brancos") << ""
                                                    << ""
                                                    << ""
                                                    << "529982"
                                                    << ""
                                                    << "529.982.   -  "
                                                    << ""
                                                    << "F";
    }
    void tipo() {
        QFETCH(QString, cpf);
        QFETCH(QString, cnpj);
        QFETCH(QString, tipo);
        QFETCH(QString, digitaCpf);
        QFETCH(QString, digitaCnpj);
        QFETCH(QString, cpfGravado);
        QFETCH(QString, cnpjGravado);
        QFETCH(QString, tipoGravado);
        CenarioClientes c;
        const int codigo = registros::cliente(QStringLiteral("CLIENTE"), {}, cpf, cnpj, tipo);
        TCadClientesForm1* f = c.abreCadastro();
        // A number stored as empty text appears as the blank mask, which is what the user sees
        // before typing.
        QCOMPARE(f->MaskEdit1->displayText(), cpf.isEmpty() ? kCpfEmBranco : cpf);
        QCOMPARE(f->MaskEdit2->displayText(), cnpj.isEmpty() ? kCnpjEmBranco : cnpj);
        // Typing one number blanks the other box.
        if (!digitaCnpj.isEmpty())
            CenarioClientes::digita(f->MaskEdit2, digitaCnpj);
        if (!digitaCpf.isEmpty())
            CenarioClientes::digita(f->MaskEdit1, digitaCpf);
        // "&Novo" was not clicked, so this save changes the existing client, and the same code is
        // read back below.
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(CenarioClientes::campo(codigo, QStringLiteral("CPF")), cpfGravado);
        QCOMPARE(CenarioClientes::campo(codigo, QStringLiteral("CNPJ")), cnpjGravado);
        QCOMPARE(CenarioClientes::campo(codigo, QStringLiteral("Tipo")), tipoGravado);
        // What was stored shows again exactly as it was typed.
        QCOMPARE(formaGravada(f->MaskEdit1->displayText(), kCpfEmBranco), cpfGravado);
        // formaGravada gets the blank mask to compare with, so an untouched box counts as empty
        // text while a partial number keeps its blanks.
        QCOMPARE(formaGravada(f->MaskEdit2->displayText(), kCnpjEmBranco), cnpjGravado);
    }

    // Only typing makes the two numbers exclude each other. Loading a record fills both boxes and
    // must leave both, or a client stored with two numbers would lose one on the next save.
    void cpfECnpjSeExcluem() {
        CenarioClientes c;
        registros::cliente(QStringLiteral("AMBOS"), {}, kCpfA, kCnpjA, QStringLiteral("J"));
        TCadClientesForm1* f = c.abreCadastro();
        // Shown by Navegar: both stay.
        QCOMPARE(f->MaskEdit1->displayText(), kCpfA);
        QCOMPARE(f->MaskEdit2->displayText(), kCnpjA);
        // One typed character is enough to blank the other box.
        CenarioClientes::digita(f->MaskEdit1, QStringLiteral("1"));
        QCOMPARE(f->MaskEdit2->displayText(), kCnpjEmBranco);
        CenarioClientes::digita(f->MaskEdit2, QStringLiteral("1"));
        QCOMPARE(f->MaskEdit1->displayText(), kCpfEmBranco);
    }

    // The duplicate warning only while a new client is entered; the list stays put.
    void documentoDuplicado_data() {
        // "cnpj" chooses which of the two boxes is used, and "novo" whether "&Novo" is clicked
        // before typing. The number typed already belongs to another client in every row.
        QTest::addColumn<bool>("cnpj");
        QTest::addColumn<bool>("novo");
        QTest::addColumn<QString>("digitado");
        QTest::newRow("cpf novo avisa") << false << true << "52998224725";
        QTest::newRow("cpf navegando cala") << false << false << "52998224725";
        QTest::newRow("cnpj novo avisa") << true << true << "11222333000181";
        QTest::newRow("cnpj navegando cala") << true << false << "11222333000181";
        QTest::newRow("cnpj alfanumerico novo avisa") << true << true << "12ABC34501DE35";
    }
    void documentoDuplicado() {
        QFETCH(bool, cnpj);
        QFETCH(bool, novo);
        QFETCH(QString, digitado);
        CenarioClientes c;
        // This client comes first and has no number, so the window opens on it and the duplicate
        // belongs to someone else. Its code is kept to prove at the end that the list did not
        // move.
        const int primeiro = registros::cliente(QStringLiteral("PRIMEIRO"));
        // The owner gets just the kind of number under test. An A in the typed text tells the
        // alphanumeric CNPJ from the numeric one.
        registros::cliente(QStringLiteral("DONO DO NUMERO"), {}, cnpj ? QString() : kCpfA,
                           cnpj ? (digitado.contains('A') ? kCnpjAlfa : kCnpjA) : QString());
        TCadClientesForm1* f = c.abreCadastro();
        if (novo)
            QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QLineEdit* caixa = cnpj ? f->MaskEdit2 : f->MaskEdit1;
        CenarioClientes::digita(caixa, digitado);
        // The check runs when the box is left, so typing alone would raise nothing.
        CenarioClientes::sai(caixa);
        if (novo) {
            // The whole list of texts is compared, so a second box, such as one about an invalid
            // number, would fail the test too.
            QCOMPARE(c.roteiro.textos(),
                     QStringList{
                         QStringLiteral("O cliente DONO DO NUMERO já está cadastrado com este ") +
                         (cnpj ? QStringLiteral("CNPJ!") : QStringLiteral("CPF!"))});
            QCOMPARE(foco(), caixa);
            // The number stays and can still be saved.
            QVERIFY(!mascaraEmBranco(caixa->displayText(), cnpj ? kCnpjEmBranco : kCpfEmBranco));
        } else {
            // While browsing, the same number passes without a word and Tab moves on as usual.
            QVERIFY(c.roteiro.caixas.isEmpty());
            QVERIFY(foco() != caixa);
        }
        // Looking for the owner must not use the shared list as its cursor, or the window and the
        // list would stand on different clients.
        QCOMPARE(MD->QyCadClientes.fieldByName(QStringLiteral("CodCliente")).asInteger(), primeiro);
    }

    // An invalid number asks; the answer only decides where the focus goes.
    void documentoInvalido_data() {
        QTest::addColumn<bool>("cnpj");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("resposta");
        // The number is the valid 52998224725 with its last digit raised by one, so only the check
        // digit is wrong.
        QTest::newRow("cpf errado, cancela") << false << "52998224726" << false;
        QTest::newRow("cpf errado, ok") << false << "52998224726" << true;
        // Four digits are neither blank nor complete, and count as an invalid number.
        QTest::newRow("cpf parcial, cancela") << false << "5299" << false;
        QTest::newRow("cnpj errado, cancela") << true << "11222333000182" << false;
        QTest::newRow("cnpj alfanumerico errado, ok") << true << "12ABC34501DE36" << true;
    }
    void documentoInvalido() {
        QFETCH(bool, cnpj);
        QFETCH(QString, digitado);
        QFETCH(bool, resposta);
        CenarioClientes c;
        registros::cliente(QStringLiteral("CLIENTE"));
        TCadClientesForm1* f = c.abreCadastro();
        // Queued before the box is left, because the question comes up while the focus is
        // changing.
        c.roteiro.responde({resposta});
        QLineEdit* caixa = cnpj ? f->MaskEdit2 : f->MaskEdit1;
        CenarioClientes::digita(caixa, digitado);
        // Kept to show that neither answer clears or alters the number.
        const QString antes = caixa->displayText();
        CenarioClientes::sai(caixa);
        QCOMPARE(c.roteiro.caixas.size(), 1);
        QCOMPARE(c.roteiro.caixas[0].tipo, QStringLiteral("confirma"));
        QCOMPARE(c.roteiro.caixas[0].texto,
                 cnpj ? QStringLiteral("CNPJ inválido. Deseja continar assim mesmo?")
                      : QStringLiteral("CPF inválido. Deseja continar assim mesmo?"));
        // Cancelling (false) brings the focus back to the box, and accepting (true) lets it go on,
        // so the two sides are opposite values of the answer.
        QCOMPARE(foco() == caixa, !resposta);
        QCOMPARE(caixa->displayText(), antes);
    }

    // A blank mask means that no number was given, which is allowed: Tab goes straight on to the
    // CNPJ box without a question.
    void saidaDaCaixaEmBrancoNaoPergunta() {
        CenarioClientes c;
        TCadClientesForm1* f = c.abreCadastro();
        f->MaskEdit1->setFocus();
        CenarioClientes::sai(f->MaskEdit1);
        QCOMPARE(foco(), f->MaskEdit2);
        QVERIFY(c.roteiro.caixas.isEmpty());
    }

    // "&Gravar" takes no focus: the CPF box is not left, so no question and no
    // duplicate check come before (or after) the save.
    void gravarNaoSaiDaCaixaCpf_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("gravado");
        // The number belongs to DONO, and yet it is saved for OUTRO: a duplicate brings a warning
        // on leaving the box but does not block the save.
        QTest::newRow("cpf de outro cliente") << "52998224725" << kCpfA;
        // An invalid number is stored just as it was typed, with its punctuation.
        QTest::newRow("cpf invalido") << "52998224726"
                                      << "529.982.247-26";
    }
    void gravarNaoSaiDaCaixaCpf() {
        QFETCH(QString, digitado);
        QFETCH(QString, gravado);
        CenarioClientes c;
        registros::cliente(QStringLiteral("DONO"), {}, kCpfA);
        TCadClientesForm1* f = c.abreCadastro();
        // The duplicate check speaks only during the entry of a new client, so without this click
        // its silence would prove nothing.
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        CenarioClientes::digita(f->Edit1, QStringLiteral("OUTRO"));
        CenarioClientes::digita(f->MaskEdit1, digitado);
        // A refused "&Excluir" shows that a bottom-row click leaves the focus in the box.
        c.roteiro.responde({false});
        QTest::mouseClick(f->SpeedButton4, Qt::LeftButton);
        // Gives any exit check put off to the event loop a chance to run, so that its question
        // would show up in the list compared below.
        QCoreApplication::processEvents();
        QCOMPARE(foco(), f->MaskEdit1);
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Exactly these two boxes, in this order. A question about the CPF at any moment would add
        // a third.
        QCOMPARE(c.roteiro.textos(),
                 (QStringList{QStringLiteral("Confirma a Exclusão do Registro?"),
                              QStringLiteral("Gravação realizada com sucesso!")}));
        QCOMPARE(f->Edit1->text(), QStringLiteral("OUTRO"));
        QCOMPARE(f->MaskEdit1->displayText(), gravado);
        // Saving moves the focus to the name box, so the CPF box is left after all, and still
        // without a question.
        QCOMPARE(foco(), f->Edit1);
    }

    // The observation (Edit16) and the referral (Edit17) share one row per client in
    // CadClientesDet. The row exists only while at least one of them has text, so a save may
    // insert it, change it or delete it.
    void detalhe() {
        CenarioClientes c;
        const int codigo = registros::cliente(QStringLiteral("CLIENTE"));
        TCadClientesForm1* f = c.abreCadastro();
        CenarioClientes::digita(f->Edit16, QStringLiteral("cliente antigo"));
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientesDet"), codigo), 1);
        QCOMPARE(f->Edit16->text(), QStringLiteral("CLIENTE ANTIGO"));

        // With both boxes empty the save removes the row instead of keeping a blank one.
        f->Edit16->clear();
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientesDet"), codigo), 0);

        // The referral alone is enough to bring the row back.
        CenarioClientes::digita(f->Edit17, QStringLiteral("vizinho"));
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientesDet"), codigo), 1);
        QVERIFY(f->Edit16->text().isEmpty());
        QCOMPARE(f->Edit17->text(), QStringLiteral("VIZINHO"));

        // Editing the detail changes the one row.
        CenarioClientes::digita(f->Edit16, QStringLiteral("obs"));
        // The count stays at 1 because the save updates the row; a plain insert would have made it
        // 2.
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientesDet"), codigo), 1);

        // A new client starts without the last one's observation and referral.
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QVERIFY(f->Edit16->text().isEmpty());
        QVERIFY(f->Edit17->text().isEmpty());
    }

    // Walks a list of three from end to end. The two ends differ: going back from the first record
    // reports at once, while going forward from the last takes one silent click before the
    // message.
    void navegacao() {
        CenarioClientes c;
        for (const char* nome : {"UM", "DOIS", "TRES"})
            registros::cliente(QLatin1String(nome));
        TCadClientesForm1* f = c.abreCadastro();
        QCOMPARE(f->Edit1->text(), QStringLiteral("UM"));
        QTest::mouseClick(f->SpeedButton7, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(), QStringList{QStringLiteral("Início do Arquivo...")});
        QCOMPARE(f->Edit1->text(), QStringLiteral("UM"));
        c.roteiro.limpa();
        // Two steps from UM pass DOIS and reach TRES, the last record.
        QTest::mouseClick(f->SpeedButton6, Qt::LeftButton);
        QTest::mouseClick(f->SpeedButton6, Qt::LeftButton);
        QCOMPARE(f->Edit1->text(), QStringLiteral("TRES"));
        QTest::mouseClick(f->SpeedButton6, Qt::LeftButton); // past the last: stays, no message
        QCOMPARE(f->Edit1->text(), QStringLiteral("TRES"));
        QVERIFY(c.roteiro.caixas.isEmpty());
        // The second click past the end is the one that reports it.
        QTest::mouseClick(f->SpeedButton6, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(), QStringList{QStringLiteral("Fim do Arquivo...")});
        // One step back shows DOIS, so the clicks past the end did not push the position beyond
        // TRES.
        QTest::mouseClick(f->SpeedButton7, Qt::LeftButton);
        QCOMPARE(f->Edit1->text(), QStringLiteral("DOIS"));
        // Browsing ends the entry of a new client without saving it.
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        CenarioClientes::digita(f->Edit1, QStringLiteral("NAO GRAVADO"));
        // The list stayed on DOIS during the entry, so going forward shows TRES.
        QTest::mouseClick(f->SpeedButton6, Qt::LeftButton);
        QCOMPARE(f->novoCliente(), QString());
        QCOMPARE(f->Edit1->text(), QStringLiteral("TRES"));
        // Still the three clients inserted above: the typed name was dropped.
        QCOMPARE(MD->QyCadClientes.recordCount(), 3);
    }

    // Restoring a minimised registry neither moves the list nor drops what is typed.
    void minimizarERestaurar() {
        CenarioClientes c;
        registros::cliente(QStringLiteral("UM"));
        registros::cliente(QStringLiteral("DOIS"));
        TCadClientesForm1* f = c.abreCadastro();
        // Moves to the second client, because a list put back to its start would then show UM and
        // be noticed.
        QTest::mouseClick(f->SpeedButton6, Qt::LeftButton);
        CenarioClientes::digita(f->Edit2, QStringLiteral("EM DIGITACAO"));
        f->moldura()->showMinimized();
        // Lets the window change and activation events arrive; a reload tied to them would happen
        // here.
        QCoreApplication::processEvents();
        f->moldura()->showNormal();
        QCoreApplication::processEvents();
        QCOMPARE(f->Edit1->text(), QStringLiteral("DOIS"));
        QCOMPARE(f->Edit2->text(), QStringLiteral("EM DIGITACAO"));
    }

    // On an empty list both directions report at the first click, without the silent step that a
    // filled list has at its end.
    void navegacaoListaVazia() {
        CenarioClientes c;
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton6, Qt::LeftButton);
        QCOMPARE(c.roteiro.ultimo(), QStringLiteral("Fim do Arquivo..."));
        QTest::mouseClick(f->SpeedButton7, Qt::LeftButton);
        QCOMPARE(c.roteiro.ultimo(), QStringLiteral("Início do Arquivo..."));
        // "&Excluir" still asks, then does nothing.
        c.roteiro.limpa();
        QTest::mouseClick(f->SpeedButton4, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("confirma")),
                 QStringList{QStringLiteral("Confirma a Exclusão do Registro?")});
        // Counts every kind of box, so neither an error nor a success message may follow the
        // question.
        QCOMPARE(c.roteiro.caixas.size(), 1);
    }

    // Deletes the first or the last of three clients, each with a row in every dependent table.
    // The window must then show the next client or, after the last one, the one before; with A, B
    // and C that is B in both rows.
    void excluirEmCascata_data() {
        QTest::addColumn<int>("qual");       // 0 first, 2 last
        QTest::addColumn<QString>("mostra"); // client shown afterwards
        QTest::newRow("primeiro: mostra o seguinte") << 0 << "B";
        QTest::newRow("ultimo: mostra o anterior") << 2 << "B";
    }
    void excluirEmCascata() {
        QFETCH(int, qual);
        QFETCH(QString, mostra);
        CenarioClientes c;
        QList<int> codigos;
        for (const char* nome : {"A", "B", "C"})
            codigos << registros::cliente(QLatin1String(nome));
        const QStringList tabelas = {QStringLiteral("Orcamento"),
                                     QStringLiteral("OrcamentoServicos"),
                                     QStringLiteral("OrcamentoServicoExec"),
                                     QStringLiteral("OrcamentoMatUtilizado"),
                                     QStringLiteral("OrcamentoMatContaCli"),
                                     QStringLiteral("OrcamentoServicoExtra"),
                                     QStringLiteral("CadClientesEnd"),
                                     QStringLiteral("CadClientesFone"),
                                     QStringLiteral("CadClientesDet")};
        // Every client gets one row per table, so that the counts afterwards show both what was
        // deleted and what was left alone.
        for (int codigo : codigos)
            for (const QString& t : tabelas)
                CenarioClientes::executa(
                    QStringLiteral("INSERT INTO %1 (CodCliente) VALUES (:Par0)").arg(t), codigo);
        const int alvo = codigos[qual];
        // A second quote of the target; every quote has its two PDFs.
        CenarioClientes::executa(
            QStringLiteral("INSERT INTO Orcamento (CodCliente) VALUES (:Par0)"), alvo);
        QDir().mkpath(caminhos::pdf());
        // Maps each quote number to its client. It is read before the delete, since afterwards the
        // table can no longer tell whose PDFs were whose.
        QMap<int, int> donoDoOrcamento;
        {
            // The query has a block of its own, so it is finished and destroyed before the delete
            // touches the same table.
            QSqlQuery q(db::Connection::database(kAliasRavelo));
            QVERIFY(q.exec(QStringLiteral("SELECT NumeroOrc, CodCliente FROM Orcamento")));
            while (q.next())
                donoDoOrcamento[q.value(0).toInt()] = q.value(1).toInt();
        }
        // One quote for each of the three clients and the extra one of the target.
        QCOMPARE(donoDoOrcamento.size(), 4);
        for (int numero : donoDoOrcamento.keys())
            for (const QString& pdf :
                 {caminhos::pdfOrcamento(numero), caminhos::pdfComplemento(numero)}) {
                // The file closes at the end of each turn, so no handle is open when the delete
                // removes it. Four quotes with two files each make eight, of which four belong to
                // the target.
                QFile arquivo(pdf);
                QVERIFY(arquivo.open(QIODevice::WriteOnly));
                arquivo.write("%PDF");
            }
        TCadClientesForm1* f = c.abreCadastro();
        // Moves the shared list directly, behind the window's back; Navegar() then brings the
        // boxes to the same client.
        QVERIFY(MD->QyCadClientes.locate(QStringLiteral("CodCliente"), alvo));
        f->Navegar();

        c.roteiro.responde({false});
        QTest::mouseClick(f->SpeedButton4, Qt::LeftButton);
        // A refusal leaves the client in place.
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientes"), alvo), 1);
        // The question names how many quotes go with the client.
        QCOMPARE(c.roteiro.ultimo(), QStringLiteral("Confirma a Exclusão do Registro?\n\nJunto "
                                                    "com o cliente serão excluídos 2 orçamentos."));

        // No answer is queued any more, and the roteiro then counts the question as accepted, so
        // this click deletes.
        QTest::mouseClick(f->SpeedButton4, Qt::LeftButton);
        // The quotes' PDFs go with them; the other clients' stay.
        for (auto it = donoDoOrcamento.cbegin(); it != donoDoOrcamento.cend(); ++it) {
            // The file must exist exactly when its quote belongs to another client, so one
            // comparison covers both what goes and what stays.
            QCOMPARE(QFileInfo::exists(caminhos::pdfOrcamento(it.key())), it.value() != alvo);
            QCOMPARE(QFileInfo::exists(caminhos::pdfComplemento(it.key())), it.value() != alvo);
        }
        for (const QString& t : tabelas + QStringList{QStringLiteral("CadClientes")}) {
            // The target had two rows in Orcamento, so zero here also shows that every quote went
            // and not just one.
            QVERIFY2(CenarioClientes::conta(t, alvo) == 0, qPrintable(t));
            for (int outro : codigos)
                if (outro != alvo)
                    QVERIFY2(CenarioClientes::conta(t, outro) == 1, qPrintable(t));
        }
        // The box and the list are checked apart, because a correct name on screen could hide a
        // list standing on another record.
        QCOMPARE(f->Edit1->text(), mostra);
        QCOMPARE(MD->QyCadClientes.fieldByName(QStringLiteral("Nome")).asString(), mostra);
        QCOMPARE(MD->QyCadClientesEnd.recordCount(), 1); // the shown client's own
    }

    // An error half-way through the delete leaves everything in place.
    void excluirTudoOuNada() {
        CenarioClientes c;
        const int a = registros::cliente(QStringLiteral("A"));
        registros::cliente(QStringLiteral("B"));
        for (const char* t : {"Orcamento", "OrcamentoServicoExec", "CadClientesEnd",
                              "CadClientesFone", "CadClientesDet"})
            CenarioClientes::executa(
                QStringLiteral("INSERT INTO %1 (CodCliente) VALUES (:Par0)").arg(QLatin1String(t)),
                a);
        // Makes only the DELETE on this table fail, so the inserts above and the deletes on the
        // other tables work normally.
        Ambiente::criaFalha(QStringLiteral("CadClientesDet"), QStringLiteral("DELETE"), {},
                            QStringLiteral("disco cheio"));
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton4, Qt::LeftButton);
        // The failure reaches the user as an error box carrying the database's text, after the
        // question that is accepted by default.
        QCOMPARE(c.roteiro.caixas.last().tipo, QStringLiteral("erro"));
        QVERIFY2(c.roteiro.ultimo().contains(QStringLiteral("disco cheio")),
                 qPrintable(c.roteiro.ultimo()));
        // One row in every table shows that deletes already made were undone with the failed one.
        for (const char* t : {"Orcamento", "OrcamentoServicoExec", "CadClientesEnd",
                              "CadClientesFone", "CadClientesDet", "CadClientes"})
            QVERIFY2(CenarioClientes::conta(QLatin1String(t), a) == 1, t);
        // The list and the window stay on the client that could not be deleted.
        QCOMPARE(MD->QyCadClientes.fieldByName(QStringLiteral("CodCliente")).asInteger(), a);
        QCOMPARE(MD->QyCadClientes.recordCount(), 2);
        QCOMPARE(f->Edit1->text(), QStringLiteral("A"));
    }

    void enderecos() {
        CenarioClientes c;
        const int codigo = registros::cliente(QStringLiteral("CLIENTE"));
        TCadClientesForm1* f = c.abreCadastro();
        // With every address box empty nothing is inserted, and the user is told to fill in the
        // data.
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        QCOMPARE(c.roteiro.ultimo(), QStringLiteral("É necessário preencher os dados do cliente!"));
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientesEnd"), codigo), 0);

        CenarioClientes::digita(f->Edit3, QStringLiteral("sp"));
        // Seven digits and the hyphen: one digit short.
        CenarioClientes::digita(f->Edit4, QStringLiteral("0131-100"));
        CenarioClientes::digita(f->Edit5, QStringLiteral("av paulista"));
        CenarioClientes::digita(f->Edit6, QStringLiteral("1000"));
        // The combo box can be edited, and the keys must go to its inner line edit. The text typed
        // in lower case is stored as COM.
        f->ComboBox1->setFocus();
        QTest::keyClicks(f->ComboBox1->lineEdit(), "com");
        // A postal code without its eight digits is refused, never stored cut.
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        QCOMPARE(c.roteiro.ultimo(), QStringLiteral("O CEP '0131-100' está incompleto: digite os 8 "
                                                    "números, por exemplo 01310-100."));
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientesEnd"), codigo), 0);
        // The focus goes to the box that needs correcting.
        QCOMPARE(foco(), f->Edit4);
        // Written as people write it: all nine characters go in, 8 digits are stored.
        CenarioClientes::digita(f->Edit4, QStringLiteral("01310-100"));
        QCOMPARE(f->Edit4->text(), QStringLiteral("01310-100"));
        // Only the postal code was typed again, so the values checked below also show that the
        // refusal kept the other boxes.
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        QCOMPARE(MD->QyCadClientesEnd.recordCount(), 1);
        QCOMPARE(MD->QyCadClientesEnd.fieldByName(QStringLiteral("UF")).asString(),
                 QStringLiteral("SP"));
        QCOMPARE(MD->QyCadClientesEnd.fieldByName(QStringLiteral("Cep")).asString(),
                 QStringLiteral("01310100"));
        QCOMPARE(MD->QyCadClientesEnd.fieldByName(QStringLiteral("Endereco")).asString(),
                 QStringLiteral("AV PAULISTA"));
        QCOMPARE(MD->QyCadClientesEnd.fieldByName(QStringLiteral("Tipo")).asString(),
                 QStringLiteral("COM"));
        QCOMPARE(f->DBGrid1->model()->rowCount(), 1);
        // The boxes are emptied and the focus returns to the first, ready for another address.
        QVERIFY(f->Edit3->text().isEmpty());
        QVERIFY(f->Edit5->text().isEmpty());
        QVERIFY(f->ComboBox1->currentText().isEmpty());
        QCOMPARE(foco(), f->Edit3);

        // The state alone is enough for an address; a blank postal code is not treated as an
        // incomplete one.
        CenarioClientes::digita(f->Edit3, QStringLiteral("RJ"));
        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
        QCOMPARE(f->DBGrid1->model()->rowCount(), 2);
        // Delete the highlighted (second) address, after a refused first try.
        f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(1, 0));
        // The two answers are used in order: the first click is refused, the second accepted.
        c.roteiro.responde({false, true});
        QTest::mouseClick(f->SpeedButton8, Qt::LeftButton);
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientesEnd"), codigo), 2);
        QTest::mouseClick(f->SpeedButton8, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(QStringLiteral("confirma")),
                 QStringList(2, QStringLiteral("Confirma a Exclusão do Endereço?")));
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientesEnd"), codigo), 1);
        // The SP address is the one left, so the delete took the highlighted row and not the
        // first.
        QCOMPARE(MD->QyCadClientesEnd.fieldByName(QStringLiteral("UF")).asString(),
                 QStringLiteral("SP"));
        QCOMPARE(f->DBGrid1->model()->rowCount(), 1);
    }

    void contatos() {
        CenarioClientes c;
        const int codigo = registros::cliente(QStringLiteral("CLIENTE"));
        TCadClientesForm1* f = c.abreCadastro();
        // The contact boxes are on the second tab, which must be shown before they can take the
        // focus and the keys.
        f->PageControl1->setCurrentWidget(f->TabSheet2);
        QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
        QCOMPARE(c.roteiro.ultimo(), QStringLiteral("É necessário preencher o contato!"));

        CenarioClientes::digita(f->Edit10, QStringLiteral("ana"));
        CenarioClientes::digita(f->Edit11, QStringLiteral("compras"));
        CenarioClientes::digita(f->Edit12, QStringLiteral("11"));
        CenarioClientes::digita(f->Edit13, QStringLiteral("912345678"));
        CenarioClientes::digita(f->Edit15, QStringLiteral("Ana@Exemplo.com.BR"));
        // The entry at index 1 is the one stored as CEL.
        f->ComboBox2->setCurrentIndex(1);
        QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
        // A reference to the shared query, so the checks read the list that the grid shows.
        db::Query& q = MD->QyCadClientesFone;
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName(QStringLiteral("Contato")).asString(), QStringLiteral("ANA"));
        QCOMPARE(q.fieldByName(QStringLiteral("Setor")).asString(), QStringLiteral("COMPRAS"));
        QCOMPARE(q.fieldByName(QStringLiteral("Fone")).asString(), QStringLiteral("912345678"));
        QCOMPARE(q.fieldByName(QStringLiteral("Tipo")).asString(), QStringLiteral("CEL"));
        // The e-mail is turned to lower case, unlike the name and the department, which go to
        // upper case.
        QCOMPARE(q.fieldByName(QStringLiteral("Email")).asString(),
                 QStringLiteral("ana@exemplo.com.br"));
        QVERIFY(f->Edit15->text().isEmpty());
        QCOMPARE(foco(), f->Edit10);

        c.roteiro.responde({true});
        QTest::mouseClick(f->SpeedButton9, Qt::LeftButton);
        QCOMPARE(c.roteiro.ultimo(), QStringLiteral("Confirma a Exclusão do Telefone?"));
        QCOMPARE(CenarioClientes::conta(QStringLiteral("CadClientesFone"), codigo), 0);
        // Nothing left: no question.
        c.roteiro.limpa();
        // With no contact to delete the click does nothing, whereas "&Excluir" asks even when the
        // list of clients is empty.
        QTest::mouseClick(f->SpeedButton9, Qt::LeftButton);
        QVERIFY(c.roteiro.caixas.isEmpty());
    }

    // A contact's telephone and e-mail show whole in the grid, which fits the
    // window without a horizontal scroll bar.
    void contatoInteiroNaGrade() {
        CenarioClientes c;
        registros::cliente(QStringLiteral("CLIENTE"));
        TCadClientesForm1* f = c.abreCadastro();
        f->PageControl1->setCurrentWidget(f->TabSheet2);
        const QString fone = QStringLiteral("(11) 93333-4444");
        const QString email = QStringLiteral("ana@moveisravelo.com.br");
        CenarioClientes::digita(f->Edit10, QStringLiteral("ana"));
        CenarioClientes::digita(f->Edit11, QStringLiteral("compras"));
        CenarioClientes::digita(f->Edit12, QStringLiteral("011"));
        CenarioClientes::digita(f->Edit13, fone);
        CenarioClientes::digita(f->Edit15, email);
        QTest::mouseClick(f->BitBtn2, Qt::LeftButton);
        QCOMPARE(MD->QyCadClientesFone.recordCount(), 1);
        GradeDados* g = f->DBGrid2;
        const QFontMetrics fm = g->fontMetrics();
        // Finds a column by its heading, so the test does not depend on the column order; -1 means
        // that no heading matched.
        const auto coluna = [g](const QString& titulo) {
            for (int i = 0; i < g->model()->columnCount(); ++i)
                if (g->model()->headerData(i, Qt::Horizontal).toString() == titulo)
                    return i;
            return -1;
        };
        const int tel = coluna(QStringLiteral("Telefone"));
        // Retried for a while, because the widths may settle only after the events that follow the
        // insert. The checks below are made once and count on this wait.
        QTRY_VERIFY2(g->columnWidth(tel) >= fm.horizontalAdvance(fone),
                     qPrintable(QStringLiteral("%1 < %2 (%3, visor %4)")
                                    .arg(g->columnWidth(tel))
                                    .arg(fm.horizontalAdvance(fone))
                                    .arg(g->model()->index(0, tel).data().toString())
                                    .arg(g->viewport()->width())));
        // Collected for the failure message, to show which column took the room.
        QString larguras;
        for (int i = 0; i < g->model()->columnCount(); ++i)
            larguras += QString::number(g->columnWidth(i)) + QLatin1Char(' ');
        QVERIFY2(g->columnWidth(coluna(QStringLiteral("E-mail"))) >= fm.horizontalAdvance(email),
                 qPrintable(larguras + QStringLiteral("visor %1 email %2")
                                           .arg(g->viewport()->width())
                                           .arg(fm.horizontalAdvance(email))));
        int total = 0;
        for (int i = 0; i < g->model()->columnCount(); ++i)
            total += g->columnWidth(i);
        // The columns together may be as wide as the visible area but no wider; beyond that a
        // horizontal scroll bar would be needed.
        QVERIFY2(total <= g->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(total).arg(g->viewport()->width())));
    }

    // The street, district and city columns are what the boxes hold after the postal code box is
    // left. They start with typed text, so three outcomes can be told apart: filled from the
    // table, cleared, or left as typed.
    void cep_data() {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("cep");
        QTest::addColumn<QString>("rua");
        QTest::addColumn<QString>("bairro");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<bool>("erro");
        const QString digitada = QStringLiteral("RUA DIGITADA");
        QTest::newRow("encontrado") << "SP"
                                    << "13010111"
                                    << "RUA BARÃO DE JAGUARA"
                                    << "CENTRO"
                                    << "CAMPINAS" << false;
        // The code has to be handled as text: as a number it would lose its zero and become
        // 1310100, with seven digits.
        QTest::newRow("zero a esquerda") << "SP"
                                         << "01310100"
                                         << "AVENIDA PAULISTA"
                                         << "BELA VISTA"
                                         << "SÃO PAULO" << false;
        // A complete code that is not in the table clears the boxes, so an old address does not
        // stay beside a new code.
        QTest::newRow("desconhecido limpa") << "SP"
                                            << "99999999"
                                            << ""
                                            << ""
                                            << "" << false;
        // Only the SP table is imported, so another state has nothing to search. That counts as
        // not found, without an error box.
        QTest::newRow("estado sem tabela limpa") << "RJ"
                                                 << "01310100"
                                                 << ""
                                                 << ""
                                                 << "" << false;
        QTest::newRow("estado de uma letra limpa") << "S"
                                                   << "01310100"
                                                   << ""
                                                   << ""
                                                   << "" << false;
        // A state that is not two letters is also treated as not found.
        QTest::newRow("estado com digito limpa") << "S1"
                                                 << "01310100"
                                                 << ""
                                                 << ""
                                                 << "" << false;
        QTest::newRow("com hifen, como se escreve") << "SP"
                                                    << "01310-100"
                                                    << "AVENIDA PAULISTA"
                                                    << "BELA VISTA"
                                                    << "SÃO PAULO" << false;
        QTest::newRow("com ponto") << "SP"
                                   << "13010.111"
                                   << "RUA BARÃO DE JAGUARA"
                                   << "CENTRO"
                                   << "CAMPINAS" << false;
        // Seven digits are no postal code yet, so no search is made and the typed address is kept.
        QTest::newRow("incompleto: caixas ficam") << "SP"
                                                  << "0131-100" << digitada << "BAIRRO DIGITADO"
                                                  << "CIDADE DIGITADA" << false;
        // Without a state there is no table to choose, so the boxes stay as they were.
        QTest::newRow("sem UF nada muda") << ""
                                          << "01310100" << digitada << "BAIRRO DIGITADO"
                                          << "CIDADE DIGITADA" << false;
    }
    void cep() {
        QFETCH(QString, uf);
        QFETCH(QString, cep);
        QFETCH(QString, rua);
        QFETCH(QString, bairro);
        QFETCH(QString, cidade);
        QFETCH(bool, erro);
        CenarioClientes c;
        const QString csv = c.amb.pasta() + QStringLiteral("/sp.csv");
        // The fields are code, street, district and city, in the order the import takes them. Both
        // rows are counted by the check that follows.
        escreve(csv, "01310100;AVENIDA PAULISTA;BELA VISTA;SÃO PAULO\n"
                     "13010111;RUA BARÃO DE JAGUARA;CENTRO;CAMPINAS\n");
        QCOMPARE(importaCep(QStringLiteral("SP"), csv), 2);
        registros::cliente(QStringLiteral("CLIENTE"));
        TCadClientesForm1* f = c.abreCadastro();
        // Filled by program before the search, so that clearing them and leaving them alone give
        // different results.
        f->Edit5->setText(QStringLiteral("RUA DIGITADA"));
        f->Edit8->setText(QStringLiteral("BAIRRO DIGITADO"));
        f->Edit9->setText(QStringLiteral("CIDADE DIGITADA"));
        CenarioClientes::digita(f->Edit3, uf);
        CenarioClientes::digita(f->Edit4, cep);
        // The search runs when the postal code box is left, so the state has to be typed before
        // it.
        CenarioClientes::sai(f->Edit4);
        QCOMPARE(f->Edit5->text(), rua);
        QCOMPARE(f->Edit8->text(), bairro);
        QCOMPARE(f->Edit9->text(), cidade);
        // Every row expects false here, so an error box fails the test in all of them.
        QCOMPARE(c.roteiro.textos(QStringLiteral("erro")).size(), erro ? 1 : 0);
        QVERIFY(CadClientesForm1);
    }

    void escFechaEFechaABusca() {
        CenarioClientes c;
        registros::cliente(QStringLiteral("CLIENTE"));
        TCadClientesForm1* f = c.abreCadastro();
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        QVERIFY(LocalizarClientesForm1);
        QCOMPARE(LocalizarClientesForm1->windowTitle(), QStringLiteral("Localiza um Cliente"));
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton); // only one search window
        // The registry and one search window; the second click must reuse the search already open.
        QCOMPARE(c.area.subWindowList().size(), 2);
        // Opening the search made it the active window, so the registry is activated again for
        // Escape to reach it.
        c.area.setActiveSubWindow(f->moldura());
        f->Edit2->setFocus();
        QTest::keyClick(f->Edit2, Qt::Key_Escape);
        // Closing deletes the windows later, through DeferredDelete events, which a plain
        // processEvents() call would not be sure to deliver. They are sent here so that the
        // pointers can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!CadClientesForm1);
        QVERIFY(!LocalizarClientesForm1);
        // Closing also releases the shared queries, so a later opening starts from closed lists
        // and the client list has no statement left over.
        QVERIFY(!MD->QyCadClientes.active());
        QVERIFY(!MD->Query1.active());
        QVERIFY(MD->QyCadClientes.sql().isEmpty());
    }

    void menuSairFecha() {
        CenarioClientes c;
        TCadClientesForm1* f = c.abreCadastro();
        QCOMPARE(f->Arquivo1->title(), QStringLiteral("Arquivo"));
        QCOMPARE(f->Sair1->text(), QStringLiteral("Sair"));
        // Escape is the shortcut of this menu entry, so the key and the menu close the window by
        // the same path.
        QCOMPARE(f->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
        // Runs the action directly, without opening the menu, which would wait for input.
        f->Sair1->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!CadClientesForm1);
    }
};

RAVELO_TEST_MAIN(TesteCadastro)
#include "tst_clientes_cadastro.moc"
