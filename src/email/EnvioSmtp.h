#pragma once

#include "email/ContaEmail.h"
#include "platform/mail/MensagemMime.h"

// The sender display name of every message the system sends.
inline const QString kNomeRemetente = QStringLiteral("Ravelo Móveis e Decorações");

// Sends through the account: its host, port, user name and clear password and
// its mode on the client (which keeps them afterwards), a connection left open
// by an earlier failed attempt closed first, then connect, send, disconnect.
// The message is built before anything goes out (an unreadable attachment
// stops the send). Failures raise Erro and leave the connection as it is.
void enviaPorSmtp(ClienteSmtp& cliente, const ContaEmail& conta, const MensagemEmail& mensagem);

// The account test: from the account to its own address.
MensagemEmail mensagemDeTeste(const QString& email);
