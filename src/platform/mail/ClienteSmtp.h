#pragma once

#include "Erro.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QEventLoop;
class QSslSocket;

// A failure of the SMTP exchange or of its TLS channel; the text names the
// step and carries the server's own reply when there is one.
class ErroSmtp : public Erro {
public:
    using Erro::Erro;
};

// The user stopped the attempt (ClienteSmtp::cancela); the connection is gone.
class ErroSmtpCancelado : public ErroSmtp {
public:
    using ErroSmtp::ErroSmtp;
};

// One message as handed to the server: envelope and the finished RFC 5322 text.
struct EnvelopeSmtp {
    QString remetente;         // MAIL FROM
    QStringList destinatarios; // RCPT TO, one each (To and blind copies)
    QByteArray dados;          // the message, lines ending in CRLF
};

// SMTP client on QSslSocket. Every step waits for the server by running a local
// event loop that leaves user input aside unless `aceitaEntrada` (then the
// caller keeps its own controls out of the way and may `cancela`). Each whole
// reply must arrive within `tempoLimiteMs` of the wait's start (bytes that
// trickle in do not extend it; only our own outgoing data does, while it is
// being written), and the whole exchange within `tempoLimiteTotalMs`. A reply
// is bounded in lines and bytes. The settings stay as the last caller left
// them, for the client's whole life, as the connection-mode procedure expects.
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
    int tempoLimiteTotalMs = 0; // from connecting to the end of the message; 0: 10 x tempoLimiteMs
    bool aceitaEntrada = false; // the wait lets clicks and keys through
    QString arquivoCaExtra;     // PEM file of further trusted roots, or empty
    QString nomeLocal;          // the name given in EHLO; this machine's name when empty

    // Raise ErroSmtp on any failure; the connection is then left as it is
    // (closed by the next `conecta` or by `desconecta`).
    void conecta();
    void envia(const EnvelopeSmtp& envelope);
    void desconecta();
    bool conectado() const;
    // Ends the running wait: the connection is dropped (a message not yet
    // acknowledged is not delivered) and the step raises ErroSmtpCancelado.
    void cancela();

    // What a reply may hold; more ends the attempt.
    static constexpr qsizetype kMaxLinhasResposta = 100;
    static constexpr qsizetype kMaxBytesResposta = 64 * 1024;
    // How much of a server's text goes into a message or a log line.
    static constexpr qsizetype kMaxTextoMostrado = 300;

    // What the server's last EHLO answer offered.
    QStringList extensoes() const { return m_extensoes; }
    bool autenticou() const { return m_autenticou; }

signals:
    void status(const QString& texto);                 // the SMTP exchange
    void statusTls(const QString& texto);              // the TLS handler
    void statusInfoTls(const QString& texto);          // the TLS handshake's progress
    void aguardando(const QString& etapa);             // a wait for the server begins
    void dadosEnviados(qint64 enviados, qint64 total); // the message's bytes written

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
    [[noreturn]] void falhaSocket(const QString& etapa);
    [[noreturn]] void abandona(const QString& mensagem); // drops the connection, raises

    std::unique_ptr<QSslSocket> m_socket;
    QElapsedTimer m_relogioTotal;
    QEventLoop* m_laco = nullptr;
    bool m_cancelado = false;
    QByteArray m_entrada;
    QStringList m_extensoes;
    QStringList m_errosTls;
    bool m_autenticou = false;
};
