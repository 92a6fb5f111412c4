#include "CenarioEmail.h"
#include "Principal.h"

#include "data/Caminhos.h"
#include "email/ListasEmail.h"
#include "email/TEnderecoEmailForm1.h"
#include "platform/mail/ClienteSmtp.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Compared whole with the recorded box text, so a changed accent or punctuation mark in the
// window's message fails the tests that use it.
const QString kNaoCadastrado = QStringLiteral(
    "O e-mail digitado não está cadastrado no cadastro de e-mail do Sistema Ravelo!");
const QString kCampos = QStringLiteral(
    "É necessário preencher o endereço de e-mail do emitente, destinatário e o campo ASSUNTO!");

// A client with contacts (one per address; an empty one is a contact without
// e-mail), MD->Query1 on it as the quote wizard leaves it.
int clienteNaConsulta(const QStringList& emails) {
    // Each call appends another client row, even under the same name, so a second call moves the
    // query to a different client.
    db::Query c;
    c.setSql({"SELECT * FROM CadClientes"});
    c.open();
    c.append();
    c.fieldByName("Nome").setString("JOSÉ DA SILVA");
    c.post();
    // The code is not set here; it is read back from the row just posted and then links the
    // contacts to the client.
    const int codigo = c.fieldByName("CodCliente").asInteger();
    db::Query f;
    f.setSql({"SELECT * FROM CadClientesFone"});
    f.open();
    for (const QString& e : emails) {
        f.append();
        f.fieldByName("CodCliente").setInteger(codigo);
        f.fieldByName("Contato").setString("CONTATO");
        f.fieldByName("Email").setString(e);
        f.post();
    }
    // The query may still be open on an earlier client, as in preencherDeNovo, so it is closed
    // before its SQL changes. The parameter has to be set before the open that uses it.
    MD->Query1.close();
    MD->Query1.setSql({"SELECT * FROM CadClientes WHERE (CodCliente) = :Par0"});
    MD->Query1.setPar0(codigo);
    MD->Query1.open();
    return codigo;
}

void lembra(const QStringList& emails) {
    db::Query q;
    q.setSql({"SELECT * FROM CadEmailDig"});
    q.open();
    for (const QString& e : emails) {
        q.append();
        q.fieldByName("Email").setString(e);
        q.post();
    }
}

// The entries of a list; a separator shows as "—".
QStringList itens(QComboBox* c) {
    QStringList l;
    // QComboBox marks a separator through its accessible description, while its text is empty.
    // Testing the role keeps it apart from a real entry that happens to be blank.
    for (int i = 0; i < c->count(); ++i)
        l << (c->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator"
                  ? QString("—")
                  : c->itemText(i));
    return l;
}

// Opens a menu of the window's menu bar and clicks one of its items.
void clicaMenu(TEnviarEmailForm1* w, QMenu* menu, QAction* item) {
    QTest::mouseClick(w->MainMenu1, Qt::LeftButton, {},
                      w->MainMenu1->actionGeometry(menu->menuAction()).center());
    // The item's rectangle is usable once the popup has been laid out, so the second click waits
    // for the menu to show.
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// Handles pending events before returning, so that show and focus changes have taken effect when
// the caller inspects the window. With the window already open, the static abre() hands back the
// same one.
TEnviarEmailForm1* abre() {
    TEnviarEmailForm1* w = TEnviarEmailForm1::abre();
    QCoreApplication::processEvents();
    return w;
}

// The hex digits come out in lower case, and the comparison with the digest reported by the server
// is exact.
QByteArray sha256Arquivo(const QString& p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// The file is closed when f goes out of scope, so its bytes are on disk by the time the caller
// uses the returned path. The folder must exist already, and a file of that name is overwritten.
QString criaArquivo(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    f.open(QIODevice::WriteOnly);
    f.write(dados);
    return caminho;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. The scenario is a local of each test rather than a member, so tests don't hand data to
// one another through this class.
class TesteEnvio : public QObject {
    Q_OBJECT
private slots:
    void janelaEControles() {
        CenarioEmail c;
        QVERIFY(c.ok);
        clienteNaConsulta({});
        TEnviarEmailForm1* w = abre();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Enviar E-mail"));
        QCOMPARE(w->janela()->size(), QSize(584, 437));
        const QPoint centro = w->janela()->geometry().center();
        // The tolerance absorbs integer rounding: QRect puts the centre of a 584-pixel-wide window
        // 291 pixels from its left edge, not 292.
        QVERIFY(qAbs(centro.x() - c.area.width() / 2) <= 2);
        QCOMPARE(w->Sair1->text(), QString("&Sair"));
        QCOMPARE(w->CadastrodeEmail1->text(), QString("&Cadastro de E-mail"));
        QCOMPARE(w->Excluiremailsdigitados1->text(), QString("Excluir e-mails digitados"));
        QCOMPARE(w->Button1->text(), QString("Enviar"));
        QVERIFY(w->Memo2->isReadOnly());
        QCOMPARE(w->Edit1->font().family(), QString("Courier New"));
        // The focus starts in the sender field even with no account to offer, which the Tab test
        // further down also relies on.
        QCOMPARE(QApplication::focusWidget(), w->ComboBox1);
    }

    // Fill the lists: senders, remembered addresses and the client's contacts.
    void listas_data() {
        QTest::addColumn<QStringList>("contas");
        QTest::addColumn<QStringList>("lembrados");
        QTest::addColumn<QStringList>("contatos");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("para");
        QTest::addColumn<QStringList>("listaPara");
        QTest::addColumn<QStringList>("listaCopia");
        // A lone account and a lone contact are both put in the edit text. The copy list takes
        // remembered addresses but not contacts, so here it is empty.
        QTest::newRow("uma conta, um contato")
            << QStringList{"loja@r.com"} << QStringList{} << QStringList{"c@x.com"} << "loja@r.com"
            << "c@x.com" << QStringList{"c@x.com"} << QStringList{};
        // With two candidates nothing is preselected, so the user has to choose both the sender
        // and the recipient.
        QTest::newRow("duas contas, dois contatos")
            << QStringList{"a@r.com", "b@r.com"} << QStringList{}
            << QStringList{"c@x.com", "d@x.com"} << ""
            << "" << QStringList{"c@x.com", "d@x.com"} << QStringList{};
        // Accounts that differ in case still count as two, which leaves the sender blank. The
        // contact without an address adds no entry to the list.
        QTest::newRow("contato sem endereco")
            << QStringList{"a@r.com", "A@R.com"} << QStringList{} << QStringList{""} << ""
            << "" << QStringList{} << QStringList{};
        // The client's contacts first, then apart the remembered addresses;
        // an address in both is listed once, as the client's contact.
        QTest::newRow("lembrado igual a contato em outra caixa")
            << QStringList{} << QStringList{"Cliente@X.com", "outro@y.com", "OUTRO@y.com"}
            << QStringList{"cliente@x.com", "novo@x.com"} << ""
            << "" << QStringList{"cliente@x.com", "novo@x.com", "—", "outro@y.com"}
            << QStringList{"Cliente@X.com", "outro@y.com"};
        // The separator appears when there is something on both sides of it. Remembered addresses
        // alone are listed plainly and none is preselected.
        QTest::newRow("so lembrados, sem separador")
            << QStringList{} << QStringList{"a@y.com", "b@y.com"} << QStringList{} << ""
            << "" << QStringList{"a@y.com", "b@y.com"} << QStringList{"a@y.com", "b@y.com"};
        // Remembered addresses don't count against the preselection: the client's one contact is
        // still filled in although the list holds another address.
        QTest::newRow("um contato e lembrados")
            << QStringList{} << QStringList{"a@y.com"} << QStringList{"c@x.com"} << ""
            << "c@x.com" << QStringList{"c@x.com", "—", "a@y.com"} << QStringList{"a@y.com"};
    }
    void listas() {
        QFETCH(QStringList, contas);
        QFETCH(QStringList, lembrados);
        QFETCH(QStringList, contatos);
        QFETCH(QString, de);
        QFETCH(QString, para);
        QFETCH(QStringList, listaPara);
        QFETCH(QStringList, listaCopia);
        CenarioEmail c;
        // Nothing is sent in this test, so the port is not used.
        for (const QString& e : contas)
            c.conta(e, 25, "None");
        // Seeded before the window opens, since the lists are compared straight after opening with
        // no refill in between.
        lembra(lembrados);
        clienteNaConsulta(contatos);
        TEnviarEmailForm1* w = abre();
        QCOMPARE(w->ComboBox1->currentText(), de);
        QCOMPARE(w->ComboBox2->currentText(), para);
        QCOMPARE(itens(w->ComboBox2), listaPara);
        QCOMPARE(itens(w->ComboBox3), listaCopia);
        QVERIFY(w->ComboBox3->currentText().isEmpty());
        // The contacts query is used for filling the lists and must be closed again afterwards.
        QVERIFY(!MD->QyCadClientesFone.active());
    }

    // The whole road: two PDFs, a blind copy picked from the remembered
    // addresses, the window closing without a word, the addresses remembered.
    void enviaComAnexosECopiaOculta() {
        CenarioEmail c;
        // The server must exist before the account, which needs the port it listens on. The last
        // field holds the recipients it refuses, none in this test.
        ServidorSmtp srv({"starttls", "servidor", "LOGIN", "usuario", "Senha-Secreta", {}});
        c.conta("loja@ravelo.com.br", srv.porta(), "TLS");
        lembra({"oculto@exemplo.com"});
        clienteNaConsulta({"cliente@exemplo.com", "financeiro@exemplo.com"});
        // criaArquivo does not create folders, so the one for the PDFs is made first.
        QDir().mkpath(caminhos::pdf());
        const QString pdf1 = criaArquivo(caminhos::pdfOrcamento(7), "%PDF-1.4 um");
        const QString pdf2 = criaArquivo(caminhos::pdfComplemento(7), "%PDF-1.4 dois");
        TEnviarEmailForm1* w = abre();
        QSignalSpy fechada(w, &JanelaModulo::fechada);
        const QStringList corpo{"Prezado cliente JOSÉ DA SILVA,",
                                "",
                                "Em anexo está o orçamento em formato PDF n° 7 para sua avaliação",
                                "",
                                "Obrigado,",
                                "",
                                "Ravelo Móveis e Decorações"};
        // The fields are copy text, body, subject and attachments, with the two paths joined by
        // ";".
        w->preenche({"", corpo, "Orçamento", pdf1 + ";" + pdf2});
        // Two contacts leave the recipient blank, so it is typed. The second contact stays in the
        // list without being a recipient.
        w->ComboBox2->setEditText("cliente@exemplo.com");
        // The picker with an empty copy field gives ";" and the address.
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(EnderecoEmailForm1 && EnderecoEmailForm1->isVisible());
            EnderecoEmailForm1->ComboBox1->setCurrentIndex(0);
            QTest::mouseClick(EnderecoEmailForm1->BitBtn1, Qt::LeftButton);
        });
        // The picker has done its work by the time this click returns, so the timer that operates
        // it must be queued beforehand.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(w->ComboBox3->currentText(), QString(";oculto@exemplo.com"));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // The window goes away through the event loop, hence the retry. From here on w must not be
        // used; the spy keeps its own count and can still be read.
        QTRY_VERIFY(!EnviarEmailForm1);
        QCOMPARE(fechada.count(), 1);
        QVERIFY2(c.roteiro.caixas.isEmpty(), qPrintable(c.roteiro.ultimo()));

        const QJsonObject m = srv.mensagens().value(0);
        // The envelope carries the blind copy next to the recipient. The leading ";" of the copy
        // text yields no empty recipient, and the unchosen contact is not among them.
        QCOMPARE(m["rcpt_tos"].toArray().toVariantList(),
                 (QVariantList{"cliente@exemplo.com", "oculto@exemplo.com"}));
        // The blind copy must not show in the headers, or the recipient would learn of it.
        QVERIFY(!m["cabecalhos"].toArray().toVariantList().contains("bcc"));
        QCOMPARE(m["assunto"].toString(), QString("Orçamento"));
        // Line ends are normalised and one final newline is dropped, so that the split gives no
        // extra element. What remains is the typed body, four empty lines and the credit line.
        QString texto = m["corpo"].toString();
        texto.replace("\r\n", "\n");
        if (texto.endsWith('\n'))
            texto.chop(1);
        QCOMPARE(texto.split('\n'), (corpo + QStringList{"", "", "", "", listasemail::kCredito}));
        const QJsonArray anexos = m["anexos"].toArray();
        QCOMPARE(anexos.size(), 2);
        // The attachment carries the bare file name, without the local folder. The digests show
        // that the content arrived unchanged and in the order of the paths.
        QCOMPARE(anexos[0]["nome"].toString(), QString("Orcamento_7.pdf"));
        QCOMPARE(anexos[0]["sha256"].toString().toLatin1(), sha256Arquivo(pdf1));
        QCOMPARE(anexos[1]["sha256"].toString().toLatin1(), sha256Arquivo(pdf2));
        // To text, copy text, then every contact of the To list.
        QCOMPARE(
            c.coluna("CadEmailDig", "Email"),
            (QStringList{"oculto@exemplo.com", "cliente@exemplo.com", "financeiro@exemplo.com"}));
    }

    void destinatarioRecusadoDepoisCorrigido() {
        CenarioEmail c;
        // This server refuses one recipient, so the connection and login succeed and the failure
        // comes at the recipient stage.
        ServidorSmtp srv(
            {"implicito", "servidor", "LOGIN", "usuario", "Senha-Secreta", {"errado@exemplo.com"}});
        c.conta("loja@ravelo.com.br", srv.porta(), "SSL");
        clienteNaConsulta({});
        TEnviarEmailForm1* w = abre();
        w->preenche({"", {"Corpo"}, "Assunto", ""});
        w->ComboBox2->setEditText("errado@exemplo.com");
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // The refusal gives a single error box quoting the server's 550 reply.
        QCOMPARE(c.roteiro.textos("erro").size(), 1);
        QVERIFY(c.roteiro.ultimo().contains("550"));
        // After a failed send the window stays open with its texts, so the user can correct the
        // address and try again.
        QVERIFY(EnviarEmailForm1);
        QCOMPARE(w->ComboBox2->currentText(), QString("errado@exemplo.com"));
        QCOMPARE(w->Edit1->text(), QString("Assunto"));
        QCOMPARE(w->Memo1->toPlainText(), QString("Corpo"));
        // The text ends at the dot, so either TLSv1.2 or TLSv1.3 satisfies it.
        QVERIFY(w->Memo2->toPlainText().contains("OIHandle StatusInfo: Protocolo TLSv1."));
        // The transcript is visible to the user, so the account's password must not appear in it.
        QVERIFY(!w->Memo2->toPlainText().contains("Senha-Secreta"));
        // Addresses are stored after a successful send, so a mistyped one is not offered again
        // later.
        QVERIFY(c.coluna("CadEmailDig", "Email").isEmpty());
        QVERIFY(srv.mensagens().isEmpty());

        // The retry uses the same window and account with nothing else refilled, so the failed
        // attempt must leave the client able to connect again.
        w->ComboBox2->setEditText("certo@exemplo.com");
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QTRY_VERIFY(!EnviarEmailForm1);
        QCOMPARE(srv.mensagens().size(), 1);
        QCOMPARE(c.coluna("CadEmailDig", "Email"), QStringList{"certo@exemplo.com"});
    }

    // Sending from an address that is no account is refused, whatever account
    // happens to be current.
    void remetenteNaoCadastradoRecusado() {
        CenarioEmail c;
        ServidorSmtp srv({"nenhum", "servidor", "", "", "", {}});
        c.conta("loja@ravelo.com.br", srv.porta(), "None");
        clienteNaConsulta({"c@x.com"});
        TEnviarEmailForm1* w = abre();
        w->preenche({"", {"x"}, "Assunto", ""});
        // The one account is preselected and valid; changing just the case of its first letter
        // makes the text unknown.
        w->ComboBox1->setEditText("Loja@ravelo.com.br"); // exact match only
        // click() presses the button without moving the focus, so the single box expected below
        // comes from the button's own check and not from leaving the sender field.
        w->Button1->click();
        QCOMPARE(c.roteiro.textos(), QStringList{kNaoCadastrado});
        QVERIFY(EnviarEmailForm1);
        QVERIFY(srv.mensagens().isEmpty());
        QVERIFY(c.coluna("CadEmailDig", "Email").isEmpty());
    }

    void saidaDoRemetente() {
        CenarioEmail c;
        // Two accounts, so that the sender starts blank and neither address is there by
        // preselection.
        c.conta("a@r.com", 25, "None");
        c.conta("b@r.com", 25, "None");
        clienteNaConsulta({});
        TEnviarEmailForm1* w = abre();
        w->ComboBox1->setFocus();
        w->ComboBox1->setEditText("b@r.com");
        w->Edit1->setFocus();
        // Gives a check that runs after the focus change the chance to raise its box before the
        // test asserts that there is none.
        QCoreApplication::processEvents();
        QVERIFY(c.roteiro.caixas.isEmpty());
        // Leaving the field with a known address also moves the shared account table to that
        // account's row.
        QCOMPARE(MD->TbCadEmail.fieldByName("Email").asString(), QString("b@r.com"));
        w->ComboBox1->setFocus();
        w->ComboBox1->setEditText("c@r.com");
        w->Edit1->setFocus();
        // The box and the return of the focus may come after setFocus() has returned, so both are
        // awaited. The user is put back in the field that needs correcting.
        QTRY_COMPARE(c.roteiro.textos(), QStringList{kNaoCadastrado});
        QTRY_COMPARE(QApplication::focusWidget(), w->ComboBox1);
    }

    // An empty "De:" is not an unknown address: leaving it, back and forth,
    // says nothing; "Enviar" asks for it to be filled.
    void deVazioNaoEEnderecoDesconhecido() {
        CenarioEmail c;
        // A second account keeps the sender blank; with one it would be preselected and the case
        // would not arise.
        c.conta("a@r.com", 25, "None");
        c.conta("b@r.com", 25, "None");
        clienteNaConsulta({"c@x.com"});
        TEnviarEmailForm1* w = abre();
        w->preenche({"", {"Corpo"}, "Assunto", ""});
        QCOMPARE(QApplication::focusWidget(), w->ComboBox1);
        QVERIFY(w->ComboBox1->currentText().isEmpty());
        for (int i = 0; i < 3; ++i) {
            // The key goes to whichever widget has the focus at that moment, because Tab and
            // Backtab keep moving it in and out of the sender field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCoreApplication::processEvents();
        }
        QTest::keyClick(w->ComboBox1, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QVERIFY2(c.roteiro.caixas.isEmpty(), qPrintable(c.roteiro.ultimo()));
        // The other fields are filled, so the blank sender alone causes the request. It is the
        // required-fields text, not the one for an unregistered address.
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(), QStringList{kCampos});
    }

    // CONCLUIR again with the window open fills it afresh: the body once,
    // the lists of the client now chosen.
    void preencherDeNovo() {
        CenarioEmail c;
        clienteNaConsulta({"primeiro@x.com"});
        TEnviarEmailForm1* w = abre();
        const QStringList corpo{
            "Prezado cliente JOSÉ DA SILVA,", "", "Em anexo", "", "Obrigado,", "",
            "Ravelo Móveis e Decorações"};
        // The path is just text at this point; no file is needed because nothing is sent.
        w->preenche({"", corpo, "Orçamento", "/tmp/a.pdf"});
        QCOMPARE(w->Memo1->toPlainText(), corpo.join('\n'));
        // Puts MD->Query1 on a second client while the window is still showing the first one's
        // contacts.
        clienteNaConsulta({"segundo@x.com"});
        // Opening again returns the existing window and rebuilds its lists, rather than creating a
        // second window.
        QCOMPARE(TEnviarEmailForm1::abre(), w);
        w->preenche({"", corpo, "Orçamento", "/tmp/b.pdf"});
        // The second filling replaces the body; appending would give the letter twice.
        QCOMPARE(w->Memo1->toPlainText(), corpo.join('\n'));
        QCOMPARE(w->Edit2->text(), QString("/tmp/b.pdf"));
        QCOMPARE(itens(w->ComboBox2), QStringList{"segundo@x.com"});
        QCOMPARE(w->ComboBox2->currentText(), QString("segundo@x.com"));
    }

    // After the quote wizard closed its client search, the menu's account
    // window still refills the lists with the client's contacts, silently.
    void cadastroDepoisDoAssistenteFechado() {
        CenarioEmail c;
        c.conta("a@r.com", 9, "None");
        lembra({"outro@y.com"});
        clienteNaConsulta({"c@x.com"});
        TEnviarEmailForm1* w = abre();
        w->preenche({"", {"Corpo"}, "Assunto", ""});
        // From here the refill can't read the client from this query, yet it must still find the
        // same client's contacts.
        MD->Query1.close();
        clicaMenu(w, w->Ferramentas1, w->CadastrodeEmail1);
        QTRY_VERIFY(CadEmailForm1);
        QVERIFY2(c.roteiro.caixas.isEmpty(), qPrintable(c.roteiro.ultimo()));
        // The client's contact still comes first, ahead of the separator, and the body checked
        // below survives the refill.
        QCOMPARE(itens(w->ComboBox2), (QStringList{"c@x.com", "—", "outro@y.com"}));
        QCOMPARE(w->ComboBox2->currentText(), QString("c@x.com"));
        QCOMPARE(w->Memo1->toPlainText(), QString("Corpo"));
    }

    // A silent server: the window shows what it waits for, offers
    // "Cancelar", and cancelling ends the attempt with nothing sent,
    // nothing remembered and the window open as it was.
    void envioQueAguardaPodeSerCancelado() {
        CenarioEmail c;
        // Accepts the connection and sends a greeting but answers no command, which holds the
        // client at its EHLO until it gives up or is cancelled.
        QTcpServer mudo;
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        // The sockets belong to the server, which deletes them, so this list just keeps pointers
        // and is not to free them.
        QList<QTcpSocket*> conexoes;
        connect(&mudo, &QTcpServer::newConnection, this, [&] {
            conexoes << mudo.nextPendingConnection();
            conexoes.last()->write("220 ola\r\n");
        });
        c.conta("loja@ravelo.com.br", mudo.serverPort(), "Default");
        clienteNaConsulta({"c@x.com"});
        TEnviarEmailForm1* w = abre();
        w->preenche({"", {"Corpo"}, "Assunto", ""});
        QVERIFY(!w->Button2->isVisible());
        QString espera;
        // The probe records what it sees here and the checks come after the send. A failed check
        // inside the lambda would leave just the lambda, before the click that ends the wait.
        bool botaoVisivel = false, deBloqueado = false, capturada = false, recusouPreencher = false;
        // Looks at the window while the send waits (a wait of its own here
        // would hold the send below it).
        QTimer sonda;
        // Ticks from the event loop that runs during the send, while the test itself is held in
        // the click on "Enviar".
        sonda.setInterval(20);
        connect(&sonda, &QTimer::timeout, this, [&] {
            // Earlier ticks may find the connection still being made, so they are ignored until
            // the label names the EHLO step.
            if (!w->LabelEspera->text().contains("EHLO"))
                return;
            // Stopped first, so that a further tick can't start the probe again while the steps
            // below are handling events.
            sonda.stop();
            espera = w->LabelEspera->text();
            botaoVisivel = w->Button2->isVisible() && w->ProgressBar1->isVisible();
            deBloqueado = !w->ComboBox1->isEnabled() && !w->Button1->isEnabled();
            capturada = CenarioEmail::captura(w->janela(), "enviar-email-aguardando");
            // Another completion meanwhile is refused, the text being sent kept.
            try {
                // Counts as refused when the call throws and the body is also unchanged, so an
                // exception raised after overwriting the text would not pass.
                w->preenche({"", {"Outro"}, "Outro", ""});
            } catch (const Erro&) {
                recusouPreencher = w->Memo1->toPlainText() == "Corpo";
            }
            // Comes last because cancelling ends the state that the lines above observe.
            QTest::mouseClick(w->Button2, Qt::LeftButton);
        });
        // Must be running before the click, which returns when the attempt is over.
        sonda.start();
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // Zero seconds, as the probe looks within the first second of the 10-second limit for this
        // step.
        QCOMPARE(espera, QString("Aguardando o servidor SMTP (EHLO): 0 s de no máximo 10 s."));
        QVERIFY(botaoVisivel);
        QVERIFY(deBloqueado);
        QVERIFY(capturada);
        QVERIFY(recusouPreencher);
        // Cancelling is the user's own choice, so it is reported in the label and the transcript
        // and not in a box.
        QVERIFY2(c.roteiro.caixas.isEmpty(), qPrintable(c.roteiro.ultimo()));
        QVERIFY(EnviarEmailForm1);
        QVERIFY(!w->Button2->isVisible());
        QVERIFY(w->Button1->isEnabled() && w->ComboBox1->isEnabled());
        QVERIFY(w->LabelEspera->text().contains("cancelado"));
        QVERIFY(w->Memo2->toPlainText().contains("SMTP Status: Envio cancelado"));
        QVERIFY(w->Memo2->toPlainText().contains(
            QString("SMTP Status: Conectado a 127.0.0.1 (127.0.0.1).")));
        QVERIFY(c.coluna("CadEmailDig", "Email").isEmpty());
        // The connection must be dropped too, not just the wait, so that a new attempt starts
        // afresh.
        QVERIFY(!w->IdSMTP1->conectado());
        QCOMPARE(w->ComboBox2->currentText(), QString("c@x.com"));
    }

    void camposObrigatorios_data() {
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("assunto");
        // Each row leaves exactly one of the three fields blank, so each requirement is tested on
        // its own.
        QTest::newRow("sem remetente") << ""
                                       << "c@x.com"
                                       << "A";
        QTest::newRow("sem destinatario") << "a@r.com"
                                          << ""
                                          << "A";
        QTest::newRow("sem assunto") << "a@r.com"
                                     << "c@x.com"
                                     << "";
    }
    void camposObrigatorios() {
        QFETCH(QString, de);
        QFETCH(QString, para);
        QFETCH(QString, assunto);
        CenarioEmail c;
        c.conta("a@r.com", 9, "None");
        clienteNaConsulta({});
        TEnviarEmailForm1* w = abre();
        // The single account is preselected on opening, so the sender is set explicitly, also to
        // an empty text.
        w->ComboBox1->setEditText(de);
        w->ComboBox2->setEditText(para);
        w->Edit1->setText(assunto);
        w->Button1->click();
        QCOMPARE(c.roteiro.textos(), QStringList{kCampos});
        QCOMPARE(w->ComboBox2->currentText(), para);
    }

    // The picker lists each address once and deletes the one it shows.
    void seletorExcluiOEnderecoMostrado() {
        CenarioEmail c;
        // The first and last differ just in case: the picker shows them as one entry, while the
        // table holds both rows.
        lembra({"a@x.com", "b@y.com", "A@X.com"});
        clienteNaConsulta({});
        TEnviarEmailForm1* w = abre();
        // Scripted before the picker runs, so that the answer is ready when deleting asks for it.
        c.roteiro.responde({true});
        QStringList listado;
        // Queued before the click that opens the picker, because that click returns once the
        // picker is closed.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(EnderecoEmailForm1 && EnderecoEmailForm1->isVisible());
            TEnderecoEmailForm1* p = EnderecoEmailForm1;
            listado = itens(p->ComboBox1);
            p->ComboBox1->setEditText("b@y.com");
            QTest::mouseClick(p->SpeedButton1, Qt::LeftButton);
            // The "|" divides the entries seen before the deletion from those seen after it, so
            // one comparison covers both.
            listado << "|" << itens(p->ComboBox1);
            QTest::mouseClick(p->BitBtn1, Qt::LeftButton); // empty text: nothing picked
        });
        w->ComboBox3->setEditText("x@z.com");
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        QCOMPARE(listado, (QStringList{"a@x.com", "b@y.com", "|", "a@x.com"}));
        // Deleting removes the address shown and leaves both spellings of the other one stored.
        QCOMPARE(c.coluna("CadEmailDig", "Email"), (QStringList{"a@x.com", "A@X.com"}));
        // Confirming the picker with nothing chosen leaves the copy text as typed, without adding
        // a stray ";".
        QCOMPARE(w->ComboBox3->currentText(), QString("x@z.com"));
    }

    void excluirEmailsDigitados() {
        CenarioEmail c;
        lembra({"a@x.com", "b@y.com"});
        clienteNaConsulta({"c@x.com", "d@x.com"});
        TEnviarEmailForm1* w = abre();
        w->Edit1->setText("Assunto fica");
        // trigger() runs the action directly, without going through the menu.
        w->Excluiremailsdigitados1->trigger();
        QVERIFY(c.coluna("CadEmailDig", "Email").isEmpty());
        // With no remembered addresses left, the list falls back to the client's contacts and
        // loses its separator.
        QCOMPARE(itens(w->ComboBox2), (QStringList{"c@x.com", "d@x.com"}));
        QVERIFY(itens(w->ComboBox3).isEmpty());
        QCOMPARE(w->Edit1->text(), QString("Assunto fica"));
        QCOMPARE(c.roteiro.textos(), QStringList{"E-mail excluído com sucesso!"});
    }

    // Exact-match storing; parts after the third never stored.
    void gravaEmailsDigitados() {
        CenarioEmail c;
        lembra({"P1@x.com"});
        clienteNaConsulta({});
        TEnviarEmailForm1* w = abre();
        w->ComboBox2->setEditText("p1@x.com;p2@x.com;p3@x.com;p4@x.com");
        w->ComboBox3->setEditText(";P1@x.com");
        // Called directly, so storing is tested without a server or a send.
        w->GravaEmailsDigitados();
        QCOMPARE(c.coluna("CadEmailDig", "Email"),
                 (QStringList{"P1@x.com", "p1@x.com", "p2@x.com", "p3@x.com"}));
    }

    // The "OutLook" mode hands the message to the desktop's mail program.
    void modoOutLookPeloXdgEmail_data() {
        // The exit code matters when the program exists; in the last row it is a filler.
        QTest::addColumn<int>("codigo");
        QTest::addColumn<bool>("existe");
        QTest::newRow("entregue") << 0 << true;
        QTest::newRow("programa recusa") << 4 << true;
        QTest::newRow("xdg-email ausente") << 0 << false;
    }
    void modoOutLookPeloXdgEmail() {
        QFETCH(int, codigo);
        QFETCH(bool, existe);
        CenarioEmail c;
        QTemporaryDir bin;
        const QString registro = bin.path() + "/args";
        if (existe) {
            // The script writes its arguments with a NUL after each, so that blanks, accents and
            // line breaks inside an argument survive. It then exits with the row's code.
            criaArquivo(bin.path() + "/xdg-email", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" +
                                                       registro.toUtf8() +
                                                       "'\necho 'falhou de proposito' >&2\nexit " +
                                                       QByteArray::number(codigo) + "\n");
            // Without the execute permission the script could not be started, and the row would
            // look like a missing program.
            QFile::setPermissions(bin.path() + "/xdg-email",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // With the script present, its folder goes first and hides an installed xdg-email.
        // Otherwise PATH holds just the empty folder, so an installed one can't be found.
        qputenv("PATH", bin.path().toUtf8() + (existe ? ":" + path : QByteArray()));
        // Restores PATH on the early return and after a failed check too, since both leave the
        // function before its end.
        const auto restaura = qScopeGuard([&] { qputenv("PATH", path); });
        c.conta("loja@ravelo.com.br", 9, "OutLook");
        clienteNaConsulta({});
        // The accent and the blank in the name check that the path reaches the program in UTF-8
        // and as a single argument.
        const QString pdf = criaArquivo(c.amb.pasta() + "/Orçamento 1.pdf", "%PDF");
        TEnviarEmailForm1* w = abre();
        w->preenche({"nao@usado.com", {"Linha"}, "Orçamento", pdf});
        w->ComboBox2->setEditText("a@x.com; b@y.com");
        w->Button1->click();
        if (!existe || codigo != 0) {
            // A missing program and a refusing one are both failures: one error box, the window
            // kept open and nothing remembered. The return skips the checks meant for a message
            // handed over.
            QCOMPARE(c.roteiro.textos("erro").size(), 1);
            QVERIFY(c.roteiro.ultimo().contains(existe ? "código 4" : "não foi encontrado"));
            QVERIFY(EnviarEmailForm1);
            QVERIFY(c.coluna("CadEmailDig", "Email").isEmpty());
            return;
        }
        QTRY_VERIFY(!EnviarEmailForm1);
        QFile f(registro);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<QByteArray> args = f.readAll().split('\0');
        // The NUL after the last argument makes split() return an empty element at the end: "a",
        // NUL, "b", NUL gives "a", "b" and "".
        args.removeLast();
        const QByteArray corpo = listasemail::corpoComCredito("Linha").toUtf8();
        // The recipients are passed one by one without the blank typed between them. The copy
        // address is not passed to the program, though it is remembered below.
        QCOMPARE(args, (QList<QByteArray>{"--utf8", "--subject", "Orçamento", "--body", corpo,
                                          "--attach", pdf.toUtf8(), "a@x.com", "b@y.com"}));
        // Remembered without the blank typed after ";".
        QCOMPARE(c.coluna("CadEmailDig", "Email"),
                 (QStringList{"a@x.com", "b@y.com", "nao@usado.com"}));
    }

    void dialogoDeAnexo() {
        CenarioEmail c;
        clienteNaConsulta({});
        TEnviarEmailForm1* w = abre();
        QString pasta;
        const auto antes = TEnviarEmailForm1::escolheArquivo;
        // Replaces the static file chooser, so no real dialog opens. The lambda refers to a local
        // of this test and must not stay installed after it.
        TEnviarEmailForm1::escolheArquivo = [&](QWidget*, const QString& p) {
            pasta = p;
            return QString("/tmp/escolhido.pdf");
        };
        w->Edit2->setText("/tmp/antigo.pdf;/tmp/outro.pdf");
        QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        // Restored before the checks, because a failing one returns at once and would leave the
        // replacement in place for later tests.
        TEnviarEmailForm1::escolheArquivo = antes;
        QCOMPARE(pasta, caminhos::pdf());
        // The chosen file replaces the whole text, including the second path, rather than being
        // added to it.
        QCOMPARE(w->Edit2->text(), QString("/tmp/escolhido.pdf"));
    }

    // The menu opens the account window and fills the lists again: the three
    // address texts are emptied, the rest stays.
    void cadastroDeEmailRefazAsListas() {
        CenarioEmail c;
        c.conta("a@r.com", 9, "None");
        clienteNaConsulta({"c@x.com"});
        TEnviarEmailForm1* w = abre();
        w->preenche({"copia@x.com", {"Corpo"}, "Assunto", "/tmp/a.pdf"});
        // Added to the table behind the open window's back, so it appears in the sender list when
        // the menu action rebuilds it.
        c.conta("b@r.com", 9, "None");
        w->CadastrodeEmail1->trigger();
        QVERIFY(CadEmailForm1);
        QCOMPARE(itens(w->ComboBox1), (QStringList{"a@r.com", "b@r.com"}));
        // The earlier text came from the lone account; with two there is no preselection. The
        // recipient below is filled again because the client still has one contact, while the
        // typed copy address is lost.
        QVERIFY(w->ComboBox1->currentText().isEmpty());
        QCOMPARE(w->ComboBox2->currentText(), QString("c@x.com"));
        QVERIFY(w->ComboBox3->currentText().isEmpty());
        QCOMPARE(w->Edit1->text(), QString("Assunto"));
        QCOMPARE(w->Edit2->text(), QString("/tmp/a.pdf"));
    }

    void fecharEmiteFechadaEFechaTabelas() {
        CenarioEmail c;
        clienteNaConsulta({});
        // Opened here to show that closing this window also closes the quote table, not just the
        // two e-mail tables it works with.
        MD->TbOrcamento.open();
        TEnviarEmailForm1* w = abre();
        QSignalSpy fechada(w, &JanelaModulo::fechada);
        // Escape is sent to a field inside the window, so the key has to take effect from there
        // and not just on the window itself.
        QTest::keyClick(w->Edit1, Qt::Key_Escape);
        QTRY_VERIFY(!EnviarEmailForm1);
        QCOMPARE(fechada.count(), 1);
        QVERIFY(!MD->TbOrcamento.active());
        QVERIFY(!MD->TbCadEmailDig.active());
        QVERIFY(!MD->TbCadEmail.active());
    }
};

// The Q_OBJECT class is defined in this .cpp, so the generated .moc has to be included after it
// for the program to link.
RAVELO_TEST_MAIN(TesteEnvio)
#include "tst_email_envio.moc"
