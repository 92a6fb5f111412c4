/*
 * Drives the e-mail account window through its controls and checks the outcome in the CadEmail
 * table, in the message boxes that roteiro records and in the mail the loopback SMTP servers
 * report. Each test builds a CenarioEmail before opening the window, since that supplies the
 * database and the dialog answers. Window and tests share the MD->TbCadEmail cursor: the row
 * selected in the grid is the record that F2 tests and the delete button removes. Rows stored by
 * conta go through a separate query, so a window that is already open sees them after a refresh.
 */
#include "CenarioEmail.h"
#include "Principal.h"
#include "ServidorSmtpHostil.h"

#include "app/Modulos.h"
#include "platform/mail/ClienteSmtp.h"
#include "ui/GradeDados.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolTip>

namespace {

// Same text as the default password of CenarioEmail::conta, so accounts stored without an explicit
// password can log in to servers created with it. Change both together.
const QString kSenha = QStringLiteral("Senha-Secreta");

// Opens the window by its module position, the way the tree does, and returns the global pointer,
// which is null if no window came up. Pending events are handled first, so that callers find the
// window settled.
TCadEmailForm1* abre() {
    registraModulos();
    moduloDaPosicao(1)->abre();
    QCoreApplication::processEvents();
    return CadEmailForm1;
}

// Fills the whole entry group: textos[0] to textos[6] go to Edit1 to Edit7 and textos[7] to the
// mode box, so the list must hold at least eight items.
void digita(TCadEmailForm1* f, const QStringList& textos) {
    QLineEdit* edits[] = {f->Edit1, f->Edit2, f->Edit3, f->Edit4, f->Edit5, f->Edit6, f->Edit7};
    for (int i = 0; i < 7; ++i) {
        edits[i]->clear();
        // Real key strokes, so that what an entry does to typed text takes effect, such as the
        // lower case that gravar expects in Edit3.
        QTest::keyClicks(edits[i], textos[i]);
    }
    // Sets the editable text without choosing from the list, which lets a test enter a mode the
    // list does not have, such as "ssl".
    f->ComboBox1->setEditText(textos[7]);
}

// Rows count from 0. Moving the grid's current cell also moves the table's record, which F2 and
// the delete button then act on.
void selecionaLinha(TCadEmailForm1* f, int linha) {
    f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(linha, 0));
}

} // namespace

class TesteCadastroEmail : public QObject {
    Q_OBJECT
private slots:
    void janelaEControles() {
        CenarioEmail c;
        QVERIFY(c.ok);
        TCadEmailForm1* f = abre();
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QString("Cadastro de E-mail"));
        QVERIFY(!f->janela()->isMinimized()); // reachable: opened normal
        QCOMPARE(moduloDaPosicao(1)->janelaAberta(), f->janela());
        QCOMPARE(f->GroupBox1->title(), QString("LANÇAR NOVO REGISTRO"));
        QCOMPARE(f->SpeedButton1->text(), QString("&Gravar"));
        QCOMPARE(f->SpeedButton2->text(), QString("&Excluir"));
        QCOMPARE(f->Sair1->text(), QString("&Sair"));
        QCOMPARE(f->Edit2->echoMode(), QLineEdit::Password);
        QStringList modos;
        for (int i = 0; i < f->ComboBox1->count(); ++i)
            modos << f->ComboBox1->itemText(i);
        QCOMPARE(modos, (QStringList{"None", "Default", "SSL", "TLS", "OutLook"}));
        QStringList titulos;
        QList<int> larguras;
        for (int i = 0; i < f->DBGrid1->model()->columnCount(); ++i) {
            titulos << f->DBGrid1->model()->headerData(i, Qt::Horizontal).toString();
            larguras << f->DBGrid1->columnWidth(i);
        }
        QCOMPARE(titulos, (QStringList{"Usuário", "E-mail", "SMTP", "POP3", "Porta SMTP",
                                       "Porta POP3", "Autenticação"}));
        QCOMPARE(larguras, (QList<int>{240, 240, 240, 240, 75, 75, 85}));
        // A heading must be narrower than its column, or it would be cut in the grid.
        for (int i = 0; i < titulos.size(); ++i)
            QVERIFY2(f->DBGrid1->fontMetrics().horizontalAdvance(titulos[i]) < larguras[i],
                     qPrintable(titulos[i]));
        auto* painel = f->StatusBar1->findChild<QLabel*>("Painel1");
        QVERIFY(painel);
        QCOMPARE(painel->text(), QString("F2 = Testar"));
        // A second opening only brings it to the front.
        QCOMPARE(TCadEmailForm1::abre(), f);
    }

    void gravar() {
        RAVELO_SO_SQLITE(); // reads the file's bytes
        CenarioEmail c;
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        // Mixed case on purpose: the addresses are expected back in lower case, while user name
        // and password must keep their letters as typed.
        digita(f, {"Usuario.Loja", "SeNhA-123", "Loja@Ravelo.COM.br", "SMTP.Ravelo.com.br", "587",
                   "POP.Ravelo.com.br", "995", "TLS"});
        QCOMPARE(f->Edit3->text(), QString("loja@ravelo.com.br"));
        QCOMPARE(f->Edit1->text(), QString("Usuario.Loja"));
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(), QStringList{"Gravação realizada com sucesso!"});
        QCOMPARE(c.coluna("CadEmail", "Usuario"), QStringList{"Usuario.Loja"});
        QCOMPARE(c.coluna("CadEmail", "Email"), QStringList{"loja@ravelo.com.br"});
        QCOMPARE(c.coluna("CadEmail", "SMTP"), QStringList{"smtp.ravelo.com.br"});
        QCOMPARE(c.coluna("CadEmail", "Autenticacao"), QStringList{"TLS"});
        // The column holds the protected form; revealing it must give the exact case that was
        // typed.
        const QString senha = c.coluna("CadEmail", "Senha").value(0);
        QVERIFY(senhaprotegida::protegida(senha));
        QCOMPARE(senhaprotegida::revela(senha), QString("SeNhA-123"));
        // Show again: entries empty, focus on the user name, the grid lists it.
        for (QLineEdit* e : {f->Edit1, f->Edit2, f->Edit3, f->Edit4, f->Edit5, f->Edit6, f->Edit7})
            QVERIFY(e->text().isEmpty());
        QVERIFY(f->ComboBox1->currentText().isEmpty());
        // Focus may arrive through the event loop, so this waits instead of comparing once.
        QTRY_COMPARE(QApplication::focusWidget(), f->Edit1);
        QCOMPARE(f->DBGrid1->model()->rowCount(), 1);

        // The password is nowhere in the database file in clear.
        c.amb.fechaMD();
        QByteArray tudo;
        // With SQLite's write-ahead log, a committed row may still be in the -wal file and not yet
        // in the main one, so both are read. A file that does not open is passed over.
        for (const char* n : {"/Ravelo.sqlite", "/Ravelo.sqlite-wal"}) {
            QFile arq(c.amb.pastaBanco() + QString::fromLatin1(n));
            if (arq.open(QIODevice::ReadOnly))
                tudo += arq.readAll();
        }
        // Proves that the bytes read do contain the stored row; without it, the password check
        // below would also pass on empty data.
        QVERIFY(tudo.contains("loja@ravelo.com.br"));
        QVERIFY(!tudo.contains("SeNhA-123"));
        c.amb.abreMD();
    }

    void gravarExigeTodosOsCampos_data() {
        QTest::addColumn<int>("vazio");
        // One row for each position in digita's list; "campo 8", index 7, is the mode box.
        for (int i = 0; i < 8; ++i)
            QTest::newRow(qPrintable(QString("campo %1").arg(i + 1))) << i;
    }
    void gravarExigeTodosOsCampos() {
        QFETCH(int, vazio);
        CenarioEmail c;
        TCadEmailForm1* f = abre();
        // A complete set of values of which one is then blanked, so the refusal can come only from
        // that field. With vazio = 2, t[2] is empty and the later check on Edit3 expects an empty
        // entry.
        QStringList t{"u", "s", "a@b.com", "smtp", "25", "pop", "110", "ssl"};
        t[vazio] = "";
        digita(f, t);
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos(), QStringList{"É necessário preencher todos os campos!"});
        QVERIFY(c.coluna("CadEmail", "Email").isEmpty());
        QCOMPARE(f->Edit3->text(), t[2]); // entries keep their text
        QCOMPARE(f->ComboBox1->currentText(), t[7]);
    }

    // The typed "ssl" is not turned into the list's "SSL"; modoDesconhecidoMantemOsAjustes shows
    // what such a value means when the account is tested.
    void modoDigitadoGravadoComoEsta() {
        CenarioEmail c;
        TCadEmailForm1* f = abre();
        digita(f, {"u", "s", "a@b.com", "smtp", "25", "pop", "110", "ssl"});
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        QCOMPARE(c.coluna("CadEmail", "Autenticacao"), QStringList{"ssl"});
    }

    void excluir() {
        CenarioEmail c;
        TCadEmailForm1* f = abre();
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QVERIFY(c.roteiro.caixas.isEmpty()); // empty table: nothing asked
        c.conta("a@b.com", 25, "None");
        c.conta("c@d.com", 25, "None");
        // The two rows were added behind the open window's back; without the refresh there would
        // be no row 1 to select.
        MD->TbCadEmail.refresh();
        selecionaLinha(f, 1);
        c.roteiro.responde({false, true});
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.roteiro.textos("confirma"), QStringList{"Confirma a Exclusão do Registro?"});
        QCOMPARE(c.coluna("CadEmail", "Email").size(), 2);
        QTest::mouseClick(f->SpeedButton2, Qt::LeftButton);
        QCOMPARE(c.coluna("CadEmail", "Email"), QStringList{"a@b.com"});
    }

    // An address longer than its column is read whole in the cell's tooltip;
    // one that fits gets none.
    void enderecoCortadoNaDica() {
        CenarioEmail c;
        const QString longo =
            QStringLiteral("departamento.comercial.e.orcamentos@ravelomoveisedecoracoes.com.br");
        c.conta(longo, 25, "None");
        c.conta("a@r.com", 25, "None");
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        QApplication::processEvents();
        // Asks for the tooltip of the e-mail cell (column 1) in the given row and returns its
        // text, or an empty string if none shows.
        auto dica = [f](int linha) {
            QToolTip::hideText();
            // hideText closes the tip after a short delay. Without this wait, the text of the
            // previous row could be read as this row's; the message returned on timeout makes the
            // comparison fail with its reason.
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
                return QString("(a dica anterior não se fechou)");
            const QRect r = f->DBGrid1->visualRect(f->DBGrid1->model()->index(linha, 1));
            QHelpEvent e(QEvent::ToolTip, r.center(),
                         f->DBGrid1->viewport()->mapToGlobal(r.center()));
            // sendEvent returns once the event is handled, so the tooltip can be checked right
            // away, with no hover delay.
            QApplication::sendEvent(f->DBGrid1->viewport(), &e);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(dica(0), longo);
        QCOMPARE(dica(1), QString());
        QVERIFY(CenarioEmail::captura(f->janela(), "cadastro-de-email"));
    }

    // Replies injected in clear before the handshake: the test fails, and
    // says so, instead of reporting success.
    void f2ComRespostasInjetadas() {
        CenarioEmail c;
        ServidorSmtpHostil srv({"injeta"});
        // In "TLS" mode the session starts in clear and is upgraded by STARTTLS, which is the
        // point where the extra replies come in.
        c.conta("loja@ravelo.com.br", srv.porta(), "TLS");
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        QTest::keyClick(f->DBGrid1, Qt::Key_F2);
        QCOMPARE(c.roteiro.caixas.size(), 1);
        QCOMPARE(c.roteiro.caixas[0].tipo, QString("erro"));
        QVERIFY2(c.roteiro.ultimo().contains("STARTTLS"), qPrintable(c.roteiro.ultimo()));
        // The log must stop short of MAIL FROM: no message may be started on a session whose
        // upgrade was refused.
        QVERIFY(!f->Memo1->toPlainText().contains("SMTP Status: > MAIL FROM"));
    }

    void f2SemContas() {
        CenarioEmail c;
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        // Pressed in an entry and not in the grid: F2 belongs to the whole window.
        QTest::keyClick(f->Edit4, Qt::Key_F2);
        QCOMPARE(c.roteiro.textos(), QStringList{"É necessário cadastrar uma conta de e-mail!"});
        QVERIFY(f->Memo1->toPlainText().isEmpty());
        QVERIFY(!f->IdSMTP1->conectado());
    }

    // F2 in each mode, on the row selected in the grid (not the entries).
    void f2TestaContaSelecionada_data() {
        // Pairs each mode with the kind of server it must be able to talk to. None and Default
        // both use a plain connection and differ in the login, which the last check of the test
        // tells apart.
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("tls");
        QTest::newRow("None") << "None"
                              << "nenhum";
        QTest::newRow("Default") << "Default"
                                 << "nenhum";
        QTest::newRow("SSL") << "SSL"
                             << "implicito";
        QTest::newRow("TLS") << "TLS"
                             << "starttls";
    }
    void f2TestaContaSelecionada() {
        QFETCH(QString, modo);
        QFETCH(QString, tls);
        CenarioEmail c;
        ServidorSmtp srv({tls, "servidor", "LOGIN", "usuario", kSenha, {}});
        // A decoy in row 0, on a port where srv does not listen: testing the first account instead
        // of the selected one would deliver nothing to srv.
        c.conta("primeira@ravelo.com.br", 9, "None");
        c.conta("segunda@ravelo.com.br", srv.porta(), modo);
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        selecionaLinha(f, 1);
        // The entries get a different address, server and port, so a test that read them instead
        // of the grid's row could not reach srv.
        digita(f, {"x", "y", "outra@x.com", "outro", "1", "p", "2", "None"});
        QTest::keyClick(f->Edit1, Qt::Key_F2);
        QCOMPARE(c.roteiro.textos(), QStringList{"Teste realizado com sucesso!"});
        QVERIFY(f->Memo1->toPlainText().isEmpty()); // emptied on success
        const auto msgs = srv.mensagens();
        QCOMPARE(msgs.size(), 1);
        QCOMPARE(msgs[0]["de"].toString(), QString("segunda@ravelo.com.br"));
        QCOMPARE(msgs[0]["para"].toArray().toVariantList(), QVariantList{"segunda@ravelo.com.br"});
        QCOMPARE(msgs[0]["de_nome"].toString(), QString("Ravelo Móveis e Decorações"));
        // "None" sends without logging in, so the server records no user; the other three modes
        // authenticate.
        QCOMPARE(msgs[0]["usuario"].toString(), modo == "None" ? QString() : QString("usuario"));
    }

    // A value that is none of the four SMTP modes leaves the window's client as
    // the last test left it: "Default" on a new window, "SSL" after an SSL test.
    void modoDesconhecidoMantemOsAjustes() {
        CenarioEmail c;
        ServidorSmtp simples({"nenhum", "servidor", "LOGIN", "usuario", kSenha, {}});
        ServidorSmtp seguro({"implicito", "servidor", "LOGIN", "usuario", kSenha, {}});
        // The order of the rows matters. "ssl" matches no mode and runs with a new window's
        // Default: plain, with login. "SSL" then switches the client to implicit TLS, and
        // "OutLook", also unmatched, keeps that and so reaches the same server. Were "OutLook"
        // tested before "SSL", it would speak in clear to a TLS server.
        c.conta("minusculas@ravelo.com.br", simples.porta(), "ssl");
        c.conta("ssl@ravelo.com.br", seguro.porta(), "SSL");
        c.conta("outlook@ravelo.com.br", seguro.porta(), "OutLook");
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        for (int linha = 0; linha < 3; ++linha) {
            selecionaLinha(f, linha);
            QTest::keyClick(f->DBGrid1, Qt::Key_F2);
        }
        QCOMPARE(c.roteiro.textos(), QStringList(3, "Teste realizado com sucesso!"));
        QCOMPARE(simples.mensagens().size(), 1);
        QCOMPARE(simples.mensagens()[0]["usuario"].toString(), QString("usuario"));
        QCOMPARE(simples.mensagens()[0]["tls"].toBool(), false);
        const auto tls = seguro.mensagens();
        QCOMPARE(tls.size(), 2);
        // Index 0 is the message of the "SSL" account and index 1 that of "OutLook", in the order
        // the tests ran.
        QCOMPARE(tls[1]["de"].toString(), QString("outlook@ravelo.com.br"));
        QCOMPARE(tls[1]["tls"].toBool(), true);
    }

    // A failed test keeps its lines (without the password) and shows the error.
    void f2FalhaMantemLog() {
        CenarioEmail c;
        // This server offers no TLS, so a "TLS" account has to fail at STARTTLS and not go on in
        // clear. Its password differs from the stored one, which matters in the second half.
        ServidorSmtp srv({"nenhum", "servidor", "LOGIN", "usuario", "outra", {}});
        c.conta("loja@ravelo.com.br", srv.porta(), "TLS");
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        QTest::keyClick(f->DBGrid1, Qt::Key_F2);
        QCOMPARE(c.roteiro.caixas.size(), 1);
        QCOMPARE(c.roteiro.caixas[0].tipo, QString("erro"));
        QVERIFY(c.roteiro.ultimo().contains("STARTTLS"));
        const QString log = f->Memo1->toPlainText();
        QVERIFY(log.contains("SMTP Status: Conectando a 127.0.0.1"));
        QVERIFY(log.contains("SMTP Status: < 250"));
        QVERIFY(!log.contains(kSenha));
        QVERIFY(srv.mensagens().isEmpty());

        // Wrong password: the server's answer, still no password in the log.
        c.roteiro.limpa();
        // Changes the stored account through the table the window shares. "Default" needs no TLS,
        // so the next F2 gets as far as the login.
        MD->TbCadEmail.edit();
        MD->TbCadEmail.fieldByName("Autenticacao").setString("Default");
        MD->TbCadEmail.post();
        QTest::keyClick(f->DBGrid1, Qt::Key_F2);
        // 535 is the SMTP reply for rejected credentials.
        QVERIFY2(c.roteiro.ultimo().contains("535"), qPrintable(c.roteiro.ultimo()));
        QVERIFY(f->Memo1->toPlainText().contains("SMTP Status: > (senha)"));
        QVERIFY(!f->Memo1->toPlainText().contains(kSenha));
        // AUTH LOGIN sends the password in base64, which anyone can turn back, so that form must
        // be missing from the log too.
        QVERIFY(!f->Memo1->toPlainText().contains(kSenha.toUtf8().toBase64()));
    }

    void f2PortaNaoNumerica() {
        CenarioEmail c;
        c.conta("loja@ravelo.com.br", 25, "None");
        MD->TbCadEmail.open();
        MD->TbCadEmail.edit();
        // conta takes the port as a number, so text that is not one has to be put in by editing
        // the table.
        MD->TbCadEmail.fieldByName("PortaSMTP").setString("smtp");
        MD->TbCadEmail.post();
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        QTest::keyClick(f->DBGrid1, Qt::Key_F2);
        QCOMPARE(c.roteiro.textos("erro"), QStringList{"'smtp' não é um valor inteiro válido."});
        // The port is converted before the connection starts, so the error leaves no log lines.
        QVERIFY(f->Memo1->toPlainText().isEmpty());
    }

    // A cell typed in the grid is stored when the window closes; an empty
    // table gets no row.
    void fecharGravaEdicaoDaGrade() {
        {
            // The inner scope ends this scenario before the next one is built, so the second half
            // starts with its own database.
            CenarioEmail c;
            TCadEmailForm1* f = abre();
            f->fecha();
            QTRY_VERIFY(!CadEmailForm1);
            QVERIFY(c.coluna("CadEmail", "Email").isEmpty());
            // No other window is using the table here, so closing this one closes it;
            // tabelaFicaAbertaParaOEnvio covers the opposite case.
            QVERIFY(!MD->TbCadEmail.active());
        }
        CenarioEmail c;
        c.conta("loja@ravelo.com.br", 25, "None");
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        const QModelIndex celula = f->DBGrid1->model()->index(0, 2);
        f->DBGrid1->setCurrentIndex(celula);
        f->DBGrid1->edit(celula);
        QCoreApplication::processEvents();
        // The cell editor is found as the widget with the focus, which is why events are processed
        // first. The cast gives null if something other than a line edit has it.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "novo.smtp.com");
        f->Sair1->trigger(); // "&Sair" with the cell still being edited
        QTRY_VERIFY(!CadEmailForm1);
        QCOMPARE(c.coluna("CadEmail", "SMTP"), QStringList{"novo.smtp.com"});
    }

    void listaDeModosNaGrade() {
        CenarioEmail c;
        c.conta("loja@ravelo.com.br", 25, "None");
        TCadEmailForm1* f = abre();
        f->janela()->showNormal();
        // Column 6 is "Autenticação", whose cells are edited with a list instead of a line edit.
        const QModelIndex celula = f->DBGrid1->model()->index(0, 6);
        f->DBGrid1->setCurrentIndex(celula);
        f->DBGrid1->edit(celula);
        QCoreApplication::processEvents();
        auto* lista = f->DBGrid1->viewport()->findChild<QComboBox*>();
        QVERIFY(lista);
        QCOMPARE(lista->count(), 5);
        lista->setCurrentIndex(lista->findText("SSL"));
        // Return commits the choice; setting the index alone changes the editor and not yet the
        // table.
        QTest::keyClick(lista, Qt::Key_Return);
        QTRY_COMPARE(c.coluna("CadEmail", "Autenticacao"), QStringList{"SSL"});
    }

    // The table stays open for the send window when the account window closes.
    void tabelaFicaAbertaParaOEnvio() {
        CenarioEmail c;
        // The send window expects MD->Query1 to be open on the clients, as the quote wizard leaves
        // it.
        MD->Query1.setSql({"SELECT * FROM CadClientes"});
        MD->Query1.open();
        TCadEmailForm1* f = abre();
        Q_UNUSED(f);
        TEnviarEmailForm1::abre();
        CadEmailForm1->fecha();
        // Carries out pending deleteLater requests now, so the table's state is read after the
        // closed window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(MD->TbCadEmail.active());
        EnviarEmailForm1->fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With the send window closed as well, nothing uses the table any longer and it must be
        // closed.
        QVERIFY(!MD->TbCadEmail.active());
    }
};

RAVELO_TEST_MAIN(TesteCadastroEmail)
#include "tst_email_cadastro.moc"
