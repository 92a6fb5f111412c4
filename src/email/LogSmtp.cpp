/*
 * Joins the SMTP client's three notice signals to a log memo, one appended line per notice, with a
 * prefix that tells which signal it came from.
 */
#include "email/LogSmtp.h"

#include "platform/mail/ClienteSmtp.h"

#include <QPlainTextEdit>
#include <QPointer>

void ligaLogSmtp(ClienteSmtp* cliente, QPlainTextEdit* memo) {
    // Turns null when the memo is destroyed, so a late notice is dropped.
    QPointer<QPlainTextEdit> m(memo);
    auto linha = [m](const QString& prefixo) {
        return [m, prefixo](const QString& texto) {
            if (m)
                m->appendPlainText(prefixo + texto);
        };
    };
    QObject::connect(cliente, &ClienteSmtp::status, memo, linha(QStringLiteral("SMTP Status: ")));
    QObject::connect(cliente, &ClienteSmtp::statusTls, memo,
                     linha(QStringLiteral("OIHandle Status: ")));
    QObject::connect(cliente, &ClienteSmtp::statusInfoTls, memo,
                     linha(QStringLiteral("OIHandle StatusInfo: ")));
}
