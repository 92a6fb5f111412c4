#pragma once

#include "Erro.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QSslSocket;

// A failure of the SMTP exchange or of its TLS channel; the text names the
// step and carries the server's own reply when there is one.
class ErroSmtp : public Erro {
public:
    using Erro::Erro;
};

// One message as handed to the server: envelope and the finished RFC 5322 text.
struct EnvelopeSmtp {
    QString remetente;         // MAIL FROM
    QStringList destinatarios; // RCPT TO, one each (To and blind copies)
    QByteArray dados;          // the message, lines ending in CRLF
};

// SMTP client on QSslSocket. Every step waits for the server by running a local
// event loop that leaves user input aside (the window repaints but takes no
// clicks or keys), and gives up after `tempoLimiteMs` without a word from the
// server. The settings stay as the last caller left them, for the client's
// whole life, as the connection-mode procedure expects.
class ClienteSmtp : public QObject {
    Q_OBJECT
public:
    enum class UsoTls { Nenhum, Implicito, ExplicitoExigido };

    explicit ClienteSmtp(QObject* parent = nullptr);
    ~ClienteSmtp() override;

    QString host;
    int porta = 25;
    QString usuario;
    QString senha;
    bool manipuladorTls = false; // the TLS handler is attached
    bool login = true;
    UsoTls usoTls = UsoTls::Nenhum;
    int tempoLimiteMs = 60000;
    QString arquivoCaExtra; // PEM file of further trusted roots, or empty
    QString nomeLocal;      // the name given in EHLO; this machine's name when empty

    // Raise ErroSmtp on any failure; the connection is then left as it is
    // (closed by the next `conecta` or by `desconecta`).
    void conecta();
    void envia(const EnvelopeSmtp& envelope);
    void desconecta();
    bool conectado() const;

    // What the server's last EHLO answer offered.
    QStringList extensoes() const { return m_extensoes; }
    bool autenticou() const { return m_autenticou; }

signals:
    void status(const QString& texto);        // the SMTP exchange
    void statusTls(const QString& texto);     // the TLS handler
    void statusInfoTls(const QString& texto); // the TLS handshake's progress

private:
    struct Resposta {
        int codigo = 0;
        QStringList linhas;
        QString texto() const;
    };

    void aguarda(const std::function<bool()>& pronto, const QString& etapa);
    Resposta leResposta(const QString& etapa);
    Resposta comando(const QByteArray& linha, const QString& etapa, const QString& registro = {});
    void exige(const Resposta& r, std::initializer_list<int> codigos, const QString& etapa);
    void ehlo();
    void iniciaTls();
    void autentica();
    void configuraTls();
    void relataTls();
    void falhaSocket(const QString& etapa);

    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_entrada;
    QStringList m_extensoes;
    QStringList m_errosTls;
    bool m_autenticou = false;
};
