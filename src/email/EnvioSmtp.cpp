/*
 * Sends one message through an SMTP client and composes the message used to test an account.
 */
#include "email/EnvioSmtp.h"

#include "platform/mail/ClienteSmtp.h"

void enviaPorSmtp(ClienteSmtp& cliente, const ContaEmail& conta, const MensagemEmail& mensagem) {
    const EnvelopeSmtp envelope = mime::envelope(mensagem);
    // This must come before conecta: it puts the account's host, port and mode on the client, and
    // a connection still open from before was made with the earlier settings.
    preparaCliente(cliente, conta);
    if (cliente.conectado())
        cliente.desconecta();
    cliente.conecta();
    cliente.envia(envelope);
    cliente.desconecta();
}

MensagemEmail mensagemDeTeste(const QString& email) {
    MensagemEmail m;
    m.remetente = email;
    m.nomeRemetente = kNomeRemetente;
    m.assunto = QStringLiteral("Teste de envio de e-mail pelo Sistema Ravelo");
    m.corpo = QStringLiteral("Se você está lendo está mensagem, é porque as configurações do "
                             "e-mail ") +
              email + QStringLiteral(" para o Sistema RAVELO funcionaram satisfatóriamente!");
    m.para = {email};
    return m;
}
