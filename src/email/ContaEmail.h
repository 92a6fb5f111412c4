#pragma once

#include <QString>

class ClienteSmtp;
namespace db {
class DataSet;
}

// One sending account, a row of CadEmail as text.
struct ContaEmail {
    QString usuario;
    QString senha; // as stored: protected form, or clear from older rows
    QString email;
    QString smtp;
    QString portaSmtp;
    QString autenticacao;

    static ContaEmail daLinha(db::DataSet& tabela); // the current row
};

// The connection modes, compared exactly.
inline const QString kModoNone = QStringLiteral("None");
inline const QString kModoDefault = QStringLiteral("Default");
inline const QString kModoSsl = QStringLiteral("SSL");
inline const QString kModoTls = QStringLiteral("TLS");
inline const QString kModoOutlook = QStringLiteral("OutLook");

// Sets the TLS handler, the login switch and the TLS use of the client for
// "None", "Default", "SSL" and "TLS"; any other value changes none of them.
void aplicaModoConexao(ClienteSmtp& cliente, const QString& autenticacao);

// Host, port, user name and clear password of the account, then its mode.
// A port that is not a whole number raises ErroConversao before anything
// else changes; a password that cannot be decrypted raises Erro.
void preparaCliente(ClienteSmtp& cliente, const ContaEmail& conta);
