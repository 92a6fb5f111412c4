/*
 * Carries a sending account from its table row to an SMTP client. daLinha copies the columns as
 * text and checks nothing, so a bad port or password only shows when preparaCliente converts it.
 * That function fills the client and ends by letting aplicaModoConexao set the three switches that
 * depend on the mode.
 */
#include "email/ContaEmail.h"

#include "Erro.h"
#include "data/SenhaProtegida.h"
#include "db/DataSet.h"
#include "email/ConfiguracaoEmail.h"
#include "platform/mail/ClienteSmtp.h"

ContaEmail ContaEmail::daLinha(db::DataSet& t) {
    ContaEmail c;
    c.usuario = t.fieldByName(QStringLiteral("Usuario")).asString();
    c.senha = t.fieldByName(QStringLiteral("Senha")).asString();
    c.email = t.fieldByName(QStringLiteral("Email")).asString();
    c.smtp = t.fieldByName(QStringLiteral("SMTP")).asString();
    c.portaSmtp = t.fieldByName(QStringLiteral("PortaSMTP")).asString();
    c.autenticacao = t.fieldByName(QStringLiteral("Autenticacao")).asString();
    return c;
}

void aplicaModoConexao(ClienteSmtp& cliente, const QString& modo) {
    using U = ClienteSmtp::UsoTls;
    if (modo == kModoNone) {
        cliente.manipuladorTls = false;
        cliente.login = false;
        cliente.usoTls = U::Nenhum;
    } else if (modo == kModoDefault) {
        // "Default" and "None" both run without TLS and differ only in the login.
        cliente.manipuladorTls = false;
        cliente.login = true;
        cliente.usoTls = U::Nenhum;
    } else if (modo == kModoSsl) {
        cliente.manipuladorTls = true;
        cliente.login = true;
        cliente.usoTls = U::Implicito;
    } else if (modo == kModoTls) {
        cliente.manipuladorTls = true;
        cliente.login = true;
        cliente.usoTls = U::ExplicitoExigido;
    }
}

void preparaCliente(ClienteSmtp& cliente, const ContaEmail& conta) {
    bool ok = false;
    // Port and password are both worked out before the client is touched, so a failure in either
    // leaves it as it was. An empty port fails too, as toInt does not accept an empty text.
    const int porta = conta.portaSmtp.toInt(&ok);
    if (!ok)
        throw ErroConversao(
            QStringLiteral("'%1' não é um valor inteiro válido.").arg(conta.portaSmtp));
    const QString senha = senhaprotegida::revela(conta.senha);
    cliente.host = conta.smtp;
    cliente.porta = porta;
    cliente.usuario = conta.usuario;
    cliente.senha = senha;
    cliente.tempoLimiteMs = configuracaoemail::tempoLimiteMs();
    cliente.arquivoCaExtra = configuracaoemail::arquivoCaExtra();
    // The mode is matched by exact text: "ssl" or an empty value leaves the three switches as the
    // client already had them.
    aplicaModoConexao(cliente, conta.autenticacao);
}
