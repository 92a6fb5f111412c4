/*
 * Sends real messages through the SMTP client to servers on this machine, then checks three
 * things: what the server recorded, what the client logged, and which exception ended a failed
 * attempt. In a typical test, init() prepares the settings, the test starts a server, conta()
 * builds an account for its port, and enviaPorSmtp() sends through a ClienteRegistrado whose log
 * is searched afterwards. Settings a test overrides have to be defined before the send. The last
 * tests also call mime::monta() and aplicaModoConexao() directly, with no network.
 */
#include "Ambiente.h"
#include "Principal.h"
#include "ServidorSmtp.h"
#include "ServidorSmtpHostil.h"

#include "Erro.h"
#include "data/SenhaProtegida.h"
#include "email/ContaEmail.h"
#include "email/EnvioSmtp.h"
#include "platform/mail/ClienteSmtp.h"
#include "platform/mail/MensagemMime.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

namespace {

const QString kUsuario = QStringLiteral("Conta.Ravelo");
// The non-ASCII letters make the encoding matter: what AUTH LOGIN carries is the Base64 of the
// UTF-8 bytes, and modos() searches the log for that form too.
const QString kSenha = QStringLiteral("S3nh@-Secreta-Ção");

// The client with every notice collected as the windows log them.
struct ClienteRegistrado {
    ClienteSmtp cliente;
    QStringList log;
    // The lambdas capture this, so the object has to stay where it was built while the client can
    // still emit. The prefixes keep the three signals apart in one list; the tests search for them
    // literally.
    ClienteRegistrado() {
        QObject::connect(&cliente, &ClienteSmtp::status,
                         [this](const QString& t) { log << QStringLiteral("SMTP Status: ") + t; });
        QObject::connect(&cliente, &ClienteSmtp::statusTls, [this](const QString& t) {
            log << QStringLiteral("OIHandle Status: ") + t;
        });
        QObject::connect(&cliente, &ClienteSmtp::statusInfoTls, [this](const QString& t) {
            log << QStringLiteral("OIHandle StatusInfo: ") + t;
        });
    }
    // One notice per line, so a search for a phrase cannot match across the end of one notice and
    // the start of the next.
    QString texto() const { return log.join(QLatin1Char('\n')); }
};

// The password goes in protected, as an account normally holds it; senhaGravadaEmClaroFunciona()
// replaces it with the plain text. The port is a text field in ContaEmail, which is what lets
// portaQueNaoENumero() put "25a" there.
ContaEmail conta(int porta, const QString& modo, const QString& usuario = kUsuario) {
    ContaEmail c;
    c.usuario = usuario;
    c.senha = senhaprotegida::protege(kSenha);
    c.email = QStringLiteral("loja@ravelo.com.br");
    c.smtp = QStringLiteral("127.0.0.1");
    c.portaSmtp = QString::number(porta);
    c.autenticacao = modo;
    return c;
}

// Translates the client's mode into the behaviour the test server must show to match it. "None"
// and "Default" both end in "nenhum": they differ in the login, not in the channel.
QString tlsDoModo(const QString& modo) {
    if (modo == QLatin1String("SSL"))
        return QStringLiteral("implicito");
    if (modo == QLatin1String("TLS"))
        return QStringLiteral("starttls");
    return QStringLiteral("nenhum");
}

QByteArray sha256(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

// Makes bodies comparable whatever their line endings: "a\r\nb\r\n" and "a\nb" both give {"a",
// "b"}.
QStringList linhas(const QString& corpo) {
    QString c = corpo;
    c.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Removes a single final line break, which split() would otherwise turn into an extra empty
    // line. Further blank lines at the end of the body stay and count in the comparison.
    if (c.endsWith(QLatin1Char('\n')))
        c.chop(1);
    return c.split(QLatin1Char('\n'));
}

} // namespace

// Qt Test calls init() and cleanup() around every data row, so a setting changed by one row or
// test does not reach the next.
class TesteTransporte : public QObject {
    Q_OBJECT

    std::unique_ptr<Ambiente> amb;

private slots:
    void init() {
        amb = std::make_unique<Ambiente>();
        // The test server's certificate is signed by a CA the system does not know; without this
        // setting the tests that expect a TLS send to succeed would fail at verification.
        amb->define("Email/CaExtra", ServidorSmtp::arquivoCa());
        // Generous enough for a slow machine. The tests about silence lower it to 400 ms, and
        // cancelamento() raises it.
        amb->define("Email/TempoLimiteMs", "10000");
    }
    void cleanup() { amb.reset(); }

    // Each mode against a server that offers LOGIN: the channel, whether the
    // login happened, the notices, and never the password in the log.
    void modos_data() {
        QTest::addColumn<QString>("modo");
        // The tls and login columns are expectations, checked both in the server's record and in
        // the log; modo alone drives the send.
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("login");
        QTest::newRow("None") << "None" << false << false;
        QTest::newRow("Default") << "Default" << false << true;
        QTest::newRow("SSL") << "SSL" << true << true;
        QTest::newRow("TLS") << "TLS" << true << true;
    }
    void modos() {
        QFETCH(QString, modo);
        QFETCH(bool, tls);
        QFETCH(bool, login);
        // The fields are positional: TLS behaviour, certificate, AUTH mechanisms offered, user and
        // password accepted, and the recipients to refuse.
        ServidorSmtp srv({tlsDoModo(modo), "servidor", "LOGIN", kUsuario, kSenha, {}});
        ClienteRegistrado c;
        enviaPorSmtp(c.cliente, conta(srv.porta(), modo), mensagemDeTeste("loja@ravelo.com.br"));
        // After a successful send the connection is closed. A refused recipient leaves it open
        // instead, as destinatarioRecusadoDepoisCorrigido() shows.
        QVERIFY(!c.cliente.conectado());

        const auto msgs = srv.mensagens();
        QCOMPARE(msgs.size(), 1);
        const QJsonObject m = msgs[0];
        QCOMPARE(m["tls"].toBool(), tls);
        // LOGIN is offered in every row, so an empty user under "None" means that the client chose
        // not to log in.
        QCOMPARE(m["usuario"].toString(), login ? kUsuario : QString());
        QCOMPARE(m["mail_from"].toString(), QString("loja@ravelo.com.br"));
        QCOMPARE(m["rcpt_tos"].toArray().toVariantList(), QVariantList{"loja@ravelo.com.br"});
        QCOMPARE(m["assunto"].toString(), QString("Teste de envio de e-mail pelo Sistema Ravelo"));
        QCOMPARE(linhas(m["corpo"].toString()),
                 QStringList{"Se você está lendo está mensagem, é porque as configurações do "
                             "e-mail loja@ravelo.com.br para o Sistema RAVELO funcionaram "
                             "satisfatóriamente!"});

        const QString log = c.texto();
        QVERIFY2(log.contains("SMTP Status: Conectando a 127.0.0.1:"), qPrintable(log));
        QVERIFY2(log.contains("SMTP Status: Conectado a 127.0.0.1 (127.0.0.1)."), qPrintable(log));
        QVERIFY(log.contains("SMTP Status: Desconectado."));
        // Ends at the dot on purpose: it matches TLSv1.2 and TLSv1.3 alike, so the test does not
        // depend on which one is negotiated. Comparing with tls also demands that the notice be
        // absent on a clear channel.
        QCOMPARE(log.contains("OIHandle StatusInfo: Protocolo TLSv1."), tls);
        QCOMPARE(
            log.contains("OIHandle StatusInfo: Certificado do servidor: Servidor SMTP de teste"),
            tls);
        QCOMPARE(log.contains("SMTP Status: > AUTH LOGIN"), login);
        // In "SSL" mode the channel is encrypted from the first byte, so the command must not
        // appear there although tls is true.
        QCOMPARE(log.contains("SMTP Status: > STARTTLS"), modo == "TLS");
        // Looks for the password as typed, as AUTH LOGIN encodes it, and by the first 12 Base64
        // characters. Those 12 stand for 9 bytes and would reveal a log that cuts the line but
        // still shows its beginning.
        for (const QString& segredo : {kSenha, QString::fromLatin1(kSenha.toUtf8().toBase64()),
                                       QString::fromLatin1(kSenha.toUtf8().toBase64()).left(12)})
            QVERIFY2(!log.contains(segredo), qPrintable(log));
    }

    // LOGIN only when advertised and when there is a user name.
    void loginSoQuandoOferecidoEComUsuario_data() {
        QTest::addColumn<QString>("auth");
        QTest::addColumn<QString>("usuario");
        QTest::newRow("so PLAIN oferecido") << "PLAIN" << kUsuario;
        QTest::newRow("AUTH nao oferecido") << "" << kUsuario;
        QTest::newRow("usuario vazio") << "LOGIN"
                                       << "";
    }
    // Skipping the login is not an error: the message must still arrive, with no user recorded by
    // the server.
    void loginSoQuandoOferecidoEComUsuario() {
        QFETCH(QString, auth);
        QFETCH(QString, usuario);
        ServidorSmtp srv({"starttls", "servidor", auth, kUsuario, kSenha, {}});
        ClienteRegistrado c;
        enviaPorSmtp(c.cliente, conta(srv.porta(), "TLS", usuario),
                     mensagemDeTeste("loja@ravelo.com.br"));
        QCOMPARE(srv.mensagens().size(), 1);
        QCOMPARE(srv.mensagens()[0]["usuario"].toString(), QString());
        QVERIFY(!c.texto().contains("SMTP Status: > AUTH"));
    }

    void senhaErradaTrazTextoDoServidor() {
        // The server expects "outra" while conta() sends kSenha, so the refusal comes from the
        // server and not from a check in the client.
        ServidorSmtp srv({"nenhum", "servidor", "LOGIN", kUsuario, "outra", {}});
        ClienteRegistrado c;
        try {
            enviaPorSmtp(c.cliente, conta(srv.porta(), "Default"),
                         mensagemDeTeste("loja@ravelo.com.br"));
            QFAIL("senha errada aceita");
        } catch (const ErroSmtp& e) {
            // 535 is the SMTP code for refused credentials. The error must carry both the server's
            // reply and the client's own words for the step that failed.
            QVERIFY2(e.mensagem().contains("535"), qPrintable(e.mensagem()));
            QVERIFY(e.mensagem().contains("autenticação"));
        }
        QVERIFY(srv.mensagens().isEmpty());
        QVERIFY(!c.texto().contains(kSenha));
    }

    void senhaGravadaEmClaroFunciona() {
        ServidorSmtp srv({"nenhum", "servidor", "LOGIN", kUsuario, kSenha, {}});
        ClienteRegistrado c;
        ContaEmail ct = conta(srv.porta(), "Default");
        // Overwrites the protected form with plain text. The login can succeed only if the sending
        // code accepts a stored password in either form.
        ct.senha = kSenha;
        enviaPorSmtp(c.cliente, ct, mensagemDeTeste("loja@ravelo.com.br"));
        QCOMPARE(srv.mensagens()[0]["usuario"].toString(), kUsuario);
    }

    void tlsExigeStarttls() {
        // The server offers LOGIN but no STARTTLS. A client that fell back to the clear channel
        // would be able to log in and deliver, so both the missing message and the missing AUTH
        // are checked below.
        ServidorSmtp srv({"nenhum", "servidor", "LOGIN", kUsuario, kSenha, {}});
        ClienteRegistrado c;
        try {
            enviaPorSmtp(c.cliente, conta(srv.porta(), "TLS"),
                         mensagemDeTeste("loja@ravelo.com.br"));
            QFAIL("enviou sem STARTTLS");
        } catch (const ErroSmtp& e) {
            QVERIFY2(e.mensagem().contains("STARTTLS"), qPrintable(e.mensagem()));
        }
        QVERIFY(srv.mensagens().isEmpty());
        QVERIFY(!c.texto().contains("SMTP Status: > AUTH"));
    }

    // A certificate that fails verification ends the attempt before any
    // command (and so before the password) goes out.
    void certificadoRecusado_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("certificado");
        QTest::addColumn<QString>("motivo"); // in Qt's Brazilian Portuguese texts
        // The unknown CA is tried in both modes because the handshake starts at different points:
        // on connecting for "SSL", after the STARTTLS command for "TLS". The wrong name and the
        // expired date are each tried in one.
        QTest::newRow("CA desconhecida SSL") << "SSL"
                                             << "estranho"
                                             << "emissor";
        QTest::newRow("CA desconhecida TLS") << "TLS"
                                             << "estranho"
                                             << "emissor";
        QTest::newRow("outro nome") << "SSL"
                                    << "nome-errado"
                                    << "nome da máquina";
        QTest::newRow("expirado") << "TLS"
                                  << "expirado"
                                  << "expirou";
    }
    void certificadoRecusado() {
        QFETCH(QString, modo);
        QFETCH(QString, certificado);
        QFETCH(QString, motivo);
        ServidorSmtp srv({tlsDoModo(modo), certificado, "LOGIN", kUsuario, kSenha, {}});
        ClienteRegistrado c;
        try {
            enviaPorSmtp(c.cliente, conta(srv.porta(), modo),
                         mensagemDeTeste("loja@ravelo.com.br"));
            QFAIL("certificado aceito");
        } catch (const ErroSmtp& e) {
            // Compares without case because the reason is a fragment of a longer sentence. It ties
            // each row to its own cause, so a failure for another reason does not pass.
            QVERIFY2(e.mensagem().contains(motivo, Qt::CaseInsensitive), qPrintable(e.mensagem()));
        }
        QVERIFY(srv.mensagens().isEmpty());
        QVERIFY(!c.texto().contains("SMTP Status: > AUTH"));
        // The certificate error must reach the log as well as the exception.
        QVERIFY(c.texto().contains("OIHandle StatusInfo: Erro de certificado"));
    }

    // Without the test CA the server's certificate has no trusted root: the
    // system's roots alone are used.
    void semCaExtraSoRaizesDoSistema() {
        amb->define("Email/CaExtra", "");
        // The same "servidor" certificate that modos() sees accepted, so the absent CA is what
        // makes the difference.
        ServidorSmtp srv({"implicito", "servidor", "", "", "", {}});
        ClienteRegistrado c;
        QVERIFY_THROWS_EXCEPTION(ErroSmtp, enviaPorSmtp(c.cliente, conta(srv.porta(), "SSL"),
                                                        mensagemDeTeste("loja@ravelo.com.br")));
        QVERIFY(srv.mensagens().isEmpty());
    }

    // Two attempts through the same client: the first is refused at the recipient, the second has
    // to work although the session of the first is still open.
    void destinatarioRecusadoDepoisCorrigido() {
        ServidorSmtp srv(
            {"starttls", "servidor", "LOGIN", kUsuario, kSenha, {"ninguem@cliente.com.br"}});
        ClienteRegistrado c;
        MensagemEmail m = mensagemDeTeste("loja@ravelo.com.br");
        m.para = {"ninguem@cliente.com.br"};
        try {
            enviaPorSmtp(c.cliente, conta(srv.porta(), "TLS"), m);
            QFAIL("destinatário recusado aceito");
        } catch (const ErroSmtp& e) {
            // Requires the code and the server's own text, which tells the user which address
            // problem to correct.
            QVERIFY2(e.mensagem().contains("550") && e.mensagem().contains("User unknown"),
                     qPrintable(e.mensagem()));
        }
        QVERIFY(c.cliente.conectado()); // left open until the next attempt
        m.para = {"alguem@cliente.com.br"};
        enviaPorSmtp(c.cliente, conta(srv.porta(), "TLS"), m);
        // A single message shows that the refused attempt delivered nothing, and its envelope must
        // hold the corrected address without the earlier one.
        QCOMPARE(srv.mensagens().size(), 1);
        QCOMPARE(srv.mensagens()[0]["rcpt_tos"].toArray().toVariantList(),
                 QVariantList{"alguem@cliente.com.br"});
    }

    // A server that greets and then says nothing more: the attempt ends at
    // the limit instead of hanging.
    void servidorMudoTerminaNoLimite_data() {
        QTest::addColumn<QByteArray>("saudacao");
        // The two rows stall at different waits: the first for the greeting, the second for the
        // reply to EHLO.
        QTest::newRow("sem saudacao") << QByteArray();
        QTest::newRow("mudo depois da saudacao") << QByteArray("220 ola\r\n");
    }
    void servidorMudoTerminaNoLimite() {
        QFETCH(QByteArray, saudacao);
        amb->define("Email/TempoLimiteMs", "400");
        QTcpServer mudo;
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> conexoes;
        // This server lives in the test's own thread, so it accepts and writes only while the
        // client's wait processes events.
        connect(&mudo, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = mudo.nextPendingConnection();
            conexoes << s;
            s->write(saudacao);
        });
        ClienteRegistrado c;
        QElapsedTimer t;
        t.start();
        try {
            enviaPorSmtp(c.cliente, conta(mudo.serverPort(), "Default"),
                         mensagemDeTeste("loja@ravelo.com.br"));
            QFAIL("servidor mudo não terminou a tentativa");
        } catch (const ErroSmtp& e) {
            QVERIFY2(e.mensagem().contains("não respondeu"), qPrintable(e.mensagem()));
        }
        // The bound leaves ample slack over the 400 ms limit but stays below the 10 s set in
        // init(), so a client that ignored the shorter setting would fail here.
        QVERIFY(t.elapsed() < 5000);
    }

    // Replies slipped in clear behind the "220" to STARTTLS are never taken
    // for the server's: in the same write they end the attempt before the
    // handshake; a moment later they break the handshake. Either way the
    // client sends nothing more and reports no success.
    void respostasInjetadasAntesDoTls_data() {
        QTest::addColumn<QString>("comportamento");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("junto do 220") << "injeta"
                                      << "STARTTLS";
        QTest::newRow("depois do 220") << "injeta-atrasado"
                                       << "";
    }
    void respostasInjetadasAntesDoTls() {
        QFETCH(QString, comportamento);
        QFETCH(QString, motivo);
        // No certificate or account is passed: the exchange is expected to end before either would
        // matter.
        ServidorSmtpHostil srv({comportamento});
        ClienteRegistrado c;
        try {
            enviaPorSmtp(c.cliente, conta(srv.porta(), "TLS"),
                         mensagemDeTeste("loja@ravelo.com.br"));
            QFAIL(qPrintable("respostas injetadas aceitas:\n" + c.texto()));
        } catch (const ErroSmtp& e) {
            QVERIFY2(e.mensagem().contains(motivo), qPrintable(e.mensagem()));
        }
        // Unlike a refused recipient, a broken STARTTLS must not leave a session that a later
        // attempt could reuse.
        QVERIFY(!c.cliente.conectado());
        QVERIFY2(!c.texto().contains("SMTP Status: > MAIL FROM"), qPrintable(c.texto()));
        QVERIFY(!c.texto().contains("SMTP Status: > AUTH"));
        // What the peer read: the greeting's EHLO and STARTTLS, nothing after.
        QCOMPARE(srv.linhasRecebidas().size(), 2);
        QCOMPARE(srv.linhasRecebidas().value(1), QString("STARTTLS"));
    }

    // Abusive replies end the attempt at once with a short message: endless
    // continuation lines, replies beyond the bounds in lines or bytes, a
    // reply trickling in a byte at a time (the limit bounds the whole reply).
    // A long reply within the bounds is shown cut.
    void respostasAbusivas_data() {
        QTest::addColumn<QString>("comportamento");
        // The linhas and largura columns shape the reply of the "grande" behaviour; the other rows
        // pass 0.
        QTest::addColumn<int>("linhas");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("continuacao sem fim") << "continua" << 0 << 0 << "longa demais";
        // The 400 ms limit set in the test appears in the message as seconds with a decimal comma:
        // 0,4.
        QTest::newRow("gotejando") << "goteja" << 0 << 0 << "não respondeu em 0,4 segundos";
        QTest::newRow("100 kB em 100 linhas") << "grande" << 100 << 1000 << "longa demais";
        // Separates the two bounds. Here 101 lines of 10 are only about 1 kB, so the line count is
        // what ends the attempt; in the row of one line with 100000 characters it is the size.
        QTest::newRow("101 linhas curtas") << "grande" << 101 << 10 << "longa demais";
        QTest::newRow("100 kB numa linha") << "grande" << 1 << 100000 << "longa demais";
        // 50 lines of 1000, about 50 kB, pass both bounds. The reply is then read as an ordinary
        // 550 refusal, which still throws, but with its text cut short.
        QTest::newRow("longa dentro dos limites") << "grande" << 50 << 1000 << "550 xxxx";
    }
    void respostasAbusivas() {
        QFETCH(QString, comportamento);
        QFETCH(int, linhas);
        QFETCH(int, largura);
        QFETCH(QString, motivo);
        amb->define("Email/TempoLimiteMs", "400");
        // The second field is the server's delay in milliseconds. At 50 ms a step, a 400 ms limit
        // restarted by each byte would not expire, so the "gotejando" row passes only if the limit
        // covers the whole reply.
        ServidorSmtpHostil srv({comportamento, 50, linhas, largura});
        ClienteRegistrado c;
        try {
            enviaPorSmtp(c.cliente, conta(srv.porta(), "None"),
                         mensagemDeTeste("loja@ravelo.com.br"));
            QFAIL("resposta abusiva aceita");
        } catch (const ErroSmtp& e) {
            // Cuts the text to 500 characters so that a failing row does not print 100 kB.
            QVERIFY2(e.mensagem().contains(motivo), qPrintable(e.mensagem().left(500)));
            QVERIFY2(e.mensagem().size() < 500, qPrintable(e.mensagem().left(500)));
        }
        // The log is held to the same bound as the exception, since the reply also passes through
        // the notices. as_const keeps the loop from detaching the list.
        for (const QString& l : std::as_const(c.log))
            QVERIFY2(l.size() < 500, qPrintable(l.left(500)));
    }

    // Every reply in time, the exchange as a whole not: 40 recipients, each
    // reply 150 ms after its command, against 400 ms a reply and 4 s in all.
    void trocaInteiraTemLimite() {
        amb->define("Email/TempoLimiteMs", "400");
        // The recipients alone need 40 x 150 = 6000 ms, over the 4000 ms total, while each 150 ms
        // reply stays well within 400 ms. Only a limit on the whole exchange can end this.
        ServidorSmtpHostil srv({"lento", 150});
        ClienteRegistrado c;
        MensagemEmail m = mensagemDeTeste("loja@ravelo.com.br");
        m.para.clear();
        // The addresses are all different, d0 to d39, so merging duplicates could not shorten the
        // exchange.
        for (int i = 0; i < 40; ++i)
            m.para << QStringLiteral("d%1@exemplo.com").arg(i);
        try {
            enviaPorSmtp(c.cliente, conta(srv.porta(), "None"), m);
            QFAIL("troca sem fim aceita");
        } catch (const ErroSmtp& e) {
            QVERIFY2(e.mensagem().contains("não concluiu o envio em 4 segundos"),
                     qPrintable(e.mensagem()));
        }
        // About 26 replies fit in 4000 ms, so time runs out among the recipients, before the
        // client gets to DATA.
        QVERIFY(!srv.linhasRecebidas().contains("DATA"));
        // The same server within the limit: each reply in time is enough.
        m.para = m.para.mid(0, 3);
        // Greeting, EHLO, MAIL FROM, three recipients, DATA and the end of the data make about
        // eight replies, some 1200 ms. An exception here would fail the test.
        enviaPorSmtp(c.cliente, conta(srv.porta(), "None"), m);
    }

    // Cancelling ends the wait at once and drops the connection: the server
    // never sees the end of the data.
    void cancelamento() {
        // Long enough that the time limit cannot be what ends the wait; the 10 s check below then
        // proves that the cancelling did.
        amb->define("Email/TempoLimiteMs", "30000");
        QTcpServer mudo;
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        QTcpSocket* conexao = nullptr;
        connect(&mudo, &QTcpServer::newConnection, this, [&] {
            conexao = mudo.nextPendingConnection();
            conexao->write("220 ola\r\n");
        });
        ClienteRegistrado c;
        // The server greets and then stays silent, so the wait for EHLO is one that would last
        // until the limit.
        QObject::connect(&c.cliente, &ClienteSmtp::aguardando, [&](const QString& etapa) {
            // Cancels through a timer instead of inside the slot, so the call arrives while the
            // client is already waiting. This needs a wait that processes events. With the client
            // as context, the timer does nothing once the client is gone.
            if (etapa == QLatin1String("EHLO"))
                QTimer::singleShot(100, &c.cliente, [&] { c.cliente.cancela(); });
        });
        QElapsedTimer t;
        t.start();
        QVERIFY_THROWS_EXCEPTION(ErroSmtpCancelado,
                                 enviaPorSmtp(c.cliente, conta(mudo.serverPort(), "Default"),
                                              mensagemDeTeste("loja@ravelo.com.br")));
        QVERIFY(t.elapsed() < 10000);
        QVERIFY(!c.cliente.conectado());
        // The server's socket learns of the disconnection through events, so the check repeats
        // while they run. The null test covers a connection not yet accepted.
        QTRY_VERIFY(conexao && conexao->state() != QAbstractSocket::ConnectedState);
    }

    void conexaoRecusada() {
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost));
        // Takes a port the system has just handed out and then frees it, so that nothing is
        // listening there. It must be read before close(), after which serverPort() returns 0.
        const int porta = s.serverPort();
        s.close();
        ClienteRegistrado c;
        QVERIFY_THROWS_EXCEPTION(ErroSmtp, enviaPorSmtp(c.cliente, conta(porta, "Default"),
                                                        mensagemDeTeste("loja@ravelo.com.br")));
    }

    void portaQueNaoENumero() {
        ClienteRegistrado c;
        ContaEmail ct = conta(25, "Default");
        // Begins with a valid number on purpose: a conversion that stopped at the first letter
        // would accept it as 25.
        ct.portaSmtp = "25a";
        QVERIFY_THROWS_EXCEPTION(ErroConversao,
                                 enviaPorSmtp(c.cliente, ct, mensagemDeTeste("a@b.com")));
        // The empty log and the unset host show that the port is converted before the client is
        // configured or any connection starts.
        QVERIFY(c.log.isEmpty());
        QCOMPARE(c.cliente.host, QString());
    }

    // The whole message as a mail reader sees it.
    void mensagemCompleta() {
        QTemporaryDir pasta;
        QByteArray pdf1 = "%PDF-1.4\n" + QByteArray(300000, '\0');
        // Fills the buffer with values from 0 to 250, including zeros, CR and LF; the pattern
        // starts 0, 138, 25. The product passes 2^31 near the end (300008 x 7919 is about 2.38
        // billion), hence qint64.
        for (int i = 0; i < pdf1.size(); ++i)
            pdf1[i] = char((qint64(i) * 7919) % 251);
        // Holds a line with a lone dot between CRLFs, which is the SMTP end-of-data mark, and a
        // line starting with dots. The hash below shows whether the attachment survives them.
        const QByteArray pdf2 = "%PDF-1.4\r\n.\r\n..linha com ponto\r\n";
        const QString a1 = pasta.path() + "/Orcamento_12.pdf";
        const QString a2 = pasta.path() + "/Orçamento Complemento_12.pdf";
        for (auto [p, d] : {std::pair{a1, pdf1}, std::pair{a2, pdf2}}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is closed when f leaves scope at the end of each pass, so both are fully
            // written before the send reads them.
            f.write(d);
        }
        ServidorSmtp srv({"starttls", "servidor", "LOGIN", kUsuario, kSenha, {}});
        MensagemEmail m;
        m.remetente = "loja@ravelo.com.br";
        m.nomeRemetente = kNomeRemetente;
        m.para = {"cliente@exemplo.com.br", "outro@exemplo.com.br"};
        // Must reach the envelope, so that the copy is delivered, but leave no trace in the
        // headers that the other recipients see.
        m.copiaOculta = {"oculto@exemplo.com.br"};
        m.assunto = "Orçamento nº 12 — revisão com um assunto bem comprido para dobrar a linha do "
                    "cabeçalho em várias palavras codificadas";
        // Longer than the usual 78 characters of a mail line, and ending in "=", the escape
        // character of quoted-printable: both must come back intact.
        const QString longa = QString(120, QLatin1Char('x')) + " fim=";
        // Gathers the lines transport could alter: a lone dot, a leading dot, a trailing space,
        // and a last line without a line break.
        m.corpo = "Prezado cliente JOSÉ,\n\n.\n.linha começando com ponto\n" + longa +
                  "\nlinha com branco no fim \nÚltima";
        m.anexos = {a1, a2};
        ClienteRegistrado c;
        enviaPorSmtp(c.cliente, conta(srv.porta(), "TLS"), m);

        // value(0) gives an empty object when nothing arrived, so the comparisons below fail
        // normally instead of reading past the end.
        const QJsonObject r = srv.mensagens().value(0);
        QVERIFY2(r["defeitos"].toArray().isEmpty(),
                 qPrintable(QJsonDocument(r["defeitos"].toArray()).toJson()));
        QCOMPARE(r["de"].toString(), QString("loja@ravelo.com.br"));
        QCOMPARE(r["de_nome"].toString(), QString("Ravelo Móveis e Decorações"));
        QCOMPARE(r["assunto"].toString(), m.assunto);
        QCOMPARE(r["para"].toArray().toVariantList(),
                 (QVariantList{"cliente@exemplo.com.br", "outro@exemplo.com.br"}));
        QCOMPARE(r["rcpt_tos"].toArray().toVariantList(),
                 (QVariantList{"cliente@exemplo.com.br", "outro@exemplo.com.br",
                               "oculto@exemplo.com.br"}));
        const QVariantList cab = r["cabecalhos"].toArray().toVariantList();
        QVERIFY(!cab.contains("bcc") && !cab.contains("cc"));
        QVERIFY(cab.contains("date") && cab.contains("message-id"));
        // The domain comes from the sender's address, and the final ">" closes the identifier.
        QVERIFY(r["message_id"].toString().endsWith("@ravelo.com.br>"));
        QCOMPARE(r["tipo"].toString(), QString("multipart/mixed"));
        QCOMPARE(linhas(r["corpo"].toString()),
                 (QStringList{"Prezado cliente JOSÉ,", "", ".", ".linha começando com ponto", longa,
                              "linha com branco no fim ", "Última"}));
        const QJsonArray anexos = r["anexos"].toArray();
        QCOMPARE(anexos.size(), 2);
        QCOMPARE(anexos[0]["nome"].toString(), QString("Orcamento_12.pdf"));
        QCOMPARE(anexos[1]["nome"].toString(), QString("Orçamento Complemento_12.pdf"));
        QCOMPARE(anexos[0]["tipo"].toString(), QString("application/pdf"));
        QCOMPARE(anexos[0]["sha256"].toString().toLatin1(), sha256(pdf1));
        QCOMPARE(anexos[1]["sha256"].toString().toLatin1(), sha256(pdf2));
    }

    void semAnexoETextoSimples() {
        // A fixed date with a fixed offset of -3 hours makes the header exact whatever the
        // machine's clock and time zone. The day and month must come out in English, as mail
        // requires.
        const QByteArray t =
            mime::monta(mensagemDeTeste("a@b.com"),
                        QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7), QTimeZone(-3 * 3600)));
        QVERIFY(t.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
        QVERIFY(!t.contains("multipart"));
        QVERIFY(t.startsWith("Date: Tue, 15 Dec 2026 09:05:07 -0300\r\n"));
        QVERIFY(t.contains("From: =?UTF-8?B?"));
        // Splitting at "\n" leaves the "\r" on each line, so 78 here means at most 77 visible
        // characters.
        for (const QByteArray& linha : t.split('\n'))
            QVERIFY2(linha.size() <= 78, linha.constData());
    }

    // The two inputs are treated differently: a line break in the subject is neutralised and the
    // message is still built, while one in an address makes monta() throw.
    void cabecalhoNaoQuebraLinha() {
        MensagemEmail m = mensagemDeTeste("a@b.com");
        m.assunto = "Assunto\r\nBcc: intruso@mal.com";
        const QByteArray t = mime::monta(m);
        QVERIFY(!t.contains("\r\nBcc:"));
        m.para = {"x@y.com\r\nBcc: intruso@mal.com"};
        QVERIFY_THROWS_EXCEPTION(ErroSmtp, mime::monta(m));
    }

    void anexoIlegivelParaOEnvio() {
        // This server would accept the message without TLS or login, so the unreadable attachment
        // is the only cause for the failure.
        ServidorSmtp srv({"nenhum", "servidor", "", "", "", {}});
        MensagemEmail m = mensagemDeTeste("loja@ravelo.com.br");
        m.anexos = {amb->pasta()}; // a folder cannot be read as a file
        ClienteRegistrado c;
        QVERIFY_THROWS_EXCEPTION(Erro, enviaPorSmtp(c.cliente, conta(srv.porta(), "None"), m));
        QVERIFY(c.log.isEmpty()); // nothing went out
    }

    // "Any other value changes none of the three settings."
    void aplicaModo_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("login");
        QTest::addColumn<int>("uso");
        using U = ClienteSmtp::UsoTls;
        QTest::newRow("None") << "None" << false << false << int(U::Nenhum);
        QTest::newRow("Default") << "Default" << false << true << int(U::Nenhum);
        QTest::newRow("SSL") << "SSL" << true << true << int(U::Implicito);
        // ExplicitoExigido, not merely optional: this is the setting behind tlsExigeStarttls(),
        // where a server without STARTTLS ends the attempt.
        QTest::newRow("TLS") << "TLS" << true << true << int(U::ExplicitoExigido);
    }
    void aplicaModo() {
        QFETCH(QString, modo);
        QFETCH(bool, tls);
        QFETCH(bool, login);
        QFETCH(int, uso);
        ClienteSmtp c;
        // A new client holds the settings of "Default".
        QCOMPARE(c.manipuladorTls, false);
        QCOMPARE(c.login, true);
        QCOMPARE(int(c.usoTls), int(ClienteSmtp::UsoTls::Nenhum));
        QCOMPARE(c.porta, 25);
        aplicaModoConexao(c, modo);
        QCOMPARE(c.manipuladorTls, tls);
        QCOMPARE(c.login, login);
        QCOMPARE(int(c.usoTls), uso);
        // Near misses, such as another case or a trailing space, must count as unknown: names
        // match exactly. Running them after each mode shows that the settings in force are kept,
        // not returned to the defaults.
        for (const char* outro : {"OutLook", "ssl", "tls ", ""}) {
            aplicaModoConexao(c, outro);
            QCOMPARE(c.manipuladorTls, tls);
            QCOMPARE(c.login, login);
            QCOMPARE(int(c.usoTls), uso);
        }
    }
};

RAVELO_TEST_MAIN(TesteTransporte)
#include "tst_email_transporte.moc"
