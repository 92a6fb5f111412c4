#pragma once

#include "platform/mail/ClienteSmtp.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One e-mail message. Blind copies go into the envelope only, never a header.
struct MensagemEmail {
    QString remetente;     // address
    QString nomeRemetente; // display name
    QStringList para;
    QStringList copiaOculta;
    QString assunto;
    QString corpo;      // plain text; any line breaks
    QStringList anexos; // file paths, attached under their file names
};

namespace mime {

// The RFC 5322 / MIME text: encoded-words (RFC 2047) for non-ASCII header text,
// Date and Message-ID, a quoted-printable UTF-8 body, and with attachments a
// multipart/mixed message with base64 parts named by RFC 2231. Raises Erro
// when an attachment cannot be read or a header would break a line.
QByteArray monta(const MensagemEmail& m, const QDateTime& data = QDateTime::currentDateTime());

// The envelope for the SMTP client: sender, To and blind copies, the text.
EnvelopeSmtp envelope(const MensagemEmail& m, const QDateTime& data = QDateTime::currentDateTime());

// Building blocks, exposed for their tests.
QByteArray palavraCodificada(const QString& texto); // header text, encoded when needed
QByteArray quotedPrintable(const QByteArray& utf8); // CRLF line ends, lines of at most 76
QByteArray dataRfc5322(const QDateTime& data);

} // namespace mime
