#pragma once

#include <QString>
#include <QStringList>

// The "OutLook" mode on this desktop: the message is handed to the user's
// mail program with xdg-email (To, subject, body, attachments), which sends
// it from its own default account. Raises Erro when xdg-email is missing or
// reports a failure.
namespace envioxdgemail {

// The arguments given to xdg-email (no shell is involved).
QStringList argumentos(const QStringList& para, const QString& assunto, const QString& corpo,
                       const QStringList& anexos);

void envia(const QStringList& para, const QString& assunto, const QString& corpo,
           const QStringList& anexos);

} // namespace envioxdgemail
