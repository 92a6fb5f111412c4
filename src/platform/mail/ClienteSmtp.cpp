/*
 * Sends mail over SMTP as a blocking dialogue run on Qt's asynchronous socket. conecta opens the
 * session (greeting, EHLO, optional TLS, optional login), envia then passes one envelope at a
 * time, and desconecta says QUIT. Commands go out through comando and their replies come back
 * through leResposta, which relies on aguarda to spin a local event loop until enough bytes have
 * reached m_entrada. Failures leave as exceptions, and so does cancellation: cancela only raises a
 * flag that aguarda turns into a throw.
 */
#include "platform/mail/ClienteSmtp.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace {

// True for code units below 0x20 and for 0x7f, which takes in CR (0x0d) and LF (0x0a). A space
// (0x20) passes, so envia tests for it separately.
bool temQuebraOuControle(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// CRLF line ends, leading dots doubled, and the closing "." line. Copies whole
// lines at a time: attachments make the text megabytes long.
QByteArray preparaDados(const QByteArray& dados) {
    QByteArray saida;
    // About 2% extra for doubled dots and added CRs: 1,000,000 bytes reserve 1,020,008. It is only
    // a hint, as append grows the buffer when needed.
    saida.reserve(dados.size() + dados.size() / 50 + 8);
    const char* p = dados.constData();
    const char* fim = p + dados.size();
    while (p < fim) {
        // A lone CR, a lone LF and a CRLF pair each end a line. Thus "a\n.b" becomes "a", "..b"
        // and the closing ".", each followed by CRLF.
        const char* q = p;
        while (q < fim && *q != '\r' && *q != '\n')
            ++q;
        if (*p == '.' && q > p)
            saida.append('.');
        saida.append(p, q - p);
        saida.append("\r\n", 2);
        // Steps over the LF of a pair; otherwise it would count as a second, empty line.
        if (q < fim && *q == '\r' && q + 1 < fim && q[1] == '\n')
            ++q;
        p = q < fim ? q + 1 : q;
    }
    // Every line copied above ended in CRLF, even a last one that had no line end, so this dot
    // stands alone on its line.
    saida.append(".\r\n", 3);
    return saida;
}

// A server's text as shown: a reply may be kilobytes long.
QString resumo(const QString& texto) {
    if (texto.size() <= ClienteSmtp::kMaxTextoMostrado)
        return texto;
    return texto.left(ClienteSmtp::kMaxTextoMostrado) +
           QStringLiteral("… (%1 caracteres)").arg(texto.size());
}

} // namespace

// Joins the reply into one line, dropping the four characters of code and separator from each:
// "250-a" and "250 b" give "250 a b".
QString ClienteSmtp::Resposta::texto() const {
    QStringList partes;
    for (const QString& l : linhas)
        partes << l.mid(4).trimmed();
    return resumo(QString::number(codigo) + QLatin1Char(' ') + partes.join(QLatin1Char(' ')));
}

ClienteSmtp::ClienteSmtp(QObject* parent) : QObject(parent) {}

// Signals are cut before the abort, because its state change would otherwise run the status
// lambdas on an object being destroyed.
ClienteSmtp::~ClienteSmtp() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

bool ClienteSmtp::conectado() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// Throws nothing itself: it wakes the running wait, whose next check raises the cancellation. With
// no wait running, the flag stays up for the next aguarda, unless conecta clears it first.
void ClienteSmtp::cancela() {
    m_cancelado = true;
    if (m_laco)
        m_laco->quit();
}

// Does not return. Unread input is dropped with the connection, so that no later step takes it for
// its own reply.
void ClienteSmtp::abandona(const QString& mensagem) {
    m_socket->abort();
    m_entrada.clear();
    throw ErroSmtp(mensagem);
}

// Returns once `pronto` is true and throws on cancellation, time-out or socket failure. `pronto`
// is called again after each wake-up and may consume m_entrada, so it has to keep its partial
// results between calls.
void ClienteSmtp::aguarda(const std::function<bool()>& pronto, const QString& etapa) {
    QSslSocket* s = m_socket.get();
    const auto verificaCancelamento = [&] {
        if (!m_cancelado)
            return;
        // Lowered before the throw, so one cancellation ends one operation and not the next as
        // well.
        m_cancelado = false;
        s->abort();
        m_entrada.clear();
        // Once the message is on its way the server may already have accepted it, hence the
        // different text. The step is recognised by the exact string envia passes to leResposta;
        // change both together.
        throw ErroSmtpCancelado(
            etapa == QLatin1String("fim dos dados")
                ? QStringLiteral("Envio cancelado antes da confirmação do servidor SMTP; a "
                                 "mensagem pode ter sido entregue.")
                : QStringLiteral("Envio cancelado; a mensagem não foi enviada."));
    };
    verificaCancelamento();
    // What has already arrived may be enough, and then neither the signal nor the event loop is
    // needed.
    if (s->bytesAvailable() > 0)
        m_entrada += s->readAll();
    if (pronto())
        return;
    emit aguardando(etapa);
    // Without a total limit of its own, ten times the step limit applies: 30000 ms gives 300000
    // ms. It is measured on m_relogioTotal, which conecta starts, so it spans the whole session
    // and not this wait alone.
    const qint64 limiteTotal =
        tempoLimiteTotalMs > 0 ? qint64(tempoLimiteTotalMs) : qint64(tempoLimiteMs) * 10;
    QEventLoop laco;
    QTimer despertador;
    despertador.setSingleShot(true);
    connect(&despertador, &QTimer::timeout, &laco, &QEventLoop::quit);
    // The limit runs from the start of the wait: a server that trickles bytes
    // does not extend it. Only our own data leaving (a long message being
    // written) counts as progress.
    QElapsedTimer espera;
    espera.start();
    // Restarts only this wait's clock; the session's total clock keeps running even while data is
    // leaving.
    auto escreveu = [&] {
        espera.restart();
        laco.quit();
    };
    // The local loop is the receiver or context of these connections, so they vanish with it on
    // return or throw.
    connect(s, &QSslSocket::readyRead, &laco, &QEventLoop::quit);
    connect(s, &QSslSocket::bytesWritten, &laco, escreveu);
    connect(s, &QSslSocket::encryptedBytesWritten, &laco, escreveu);
    connect(s, &QSslSocket::encrypted, &laco, &QEventLoop::quit);
    connect(s, &QSslSocket::stateChanged, &laco, &QEventLoop::quit);
    connect(s, &QSslSocket::errorOccurred, &laco, &QEventLoop::quit);
    m_laco = &laco;
    // Clears the pointer on a throw too; otherwise cancela would call quit on a destroyed loop.
    const auto fim = qScopeGuard([this] { m_laco = nullptr; });
    while (true) {
        verificaCancelamento();
        // Input is read and tried before the limits and the socket's state are looked at, so a
        // reply that arrives just before the server closes still counts.
        if (s->bytesAvailable() > 0)
            m_entrada += s->readAll();
        if (pronto())
            return;
        const qint64 resta = tempoLimiteMs - espera.elapsed();
        const qint64 restaTotal = limiteTotal - m_relogioTotal.elapsed();
        if (restaTotal <= 0)
            abandona(QStringLiteral("O servidor SMTP %1 não concluiu o envio em %2 segundos (%3).")
                         .arg(host)
                         .arg(QLocale().toString(limiteTotal / 1000.0, 'g', 3))
                         .arg(etapa));
        if (resta <= 0)
            abandona(QStringLiteral("O servidor SMTP %1 não respondeu em %2 segundos (%3).")
                         .arg(host)
                         .arg(QLocale().toString(tempoLimiteMs / 1000.0, 'g', 3))
                         .arg(etapa));
        // UnknownSocketError is the value Qt holds while no error has occurred. The state is
        // tested as well, since an unconnected socket would leave the wait with nothing to wake it
        // but the timer.
        if (s->error() != QAbstractSocket::UnknownSocketError ||
            s->state() == QAbstractSocket::UnconnectedState)
            falhaSocket(etapa);
        // Both remainders are positive here. The smaller is at most tempoLimiteMs, itself an int,
        // so the cast loses nothing.
        despertador.start(int(std::min(resta, restaTotal)));
        // Without aceitaEntrada, user input stays queued until the wait is over. Any wake-up goes
        // round the loop and checks everything again.
        laco.exec(aceitaEntrada ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
}

// Certificate errors come first, as they say more than the socket's general handshake error.
void ClienteSmtp::falhaSocket(const QString& etapa) {
    QString motivo;
    if (!m_errosTls.isEmpty())
        motivo = m_errosTls.join(QStringLiteral("; "));
    else if (m_socket->error() == QAbstractSocket::RemoteHostClosedError ||
             m_socket->error() == QAbstractSocket::UnknownSocketError)
        motivo = QStringLiteral("o servidor encerrou a conexão");
    else
        motivo = m_socket->errorString();
    throw ErroSmtp(QStringLiteral("Falha na comunicação com o servidor SMTP %1:%2 (%3): %4.")
                       .arg(host)
                       .arg(porta)
                       .arg(etapa, motivo));
}

// The reply and its byte count live outside the lambda, so a reply arriving in pieces continues
// where the last wake-up left it. Bytes after the final line stay in m_entrada for the next call.
ClienteSmtp::Resposta ClienteSmtp::leResposta(const QString& etapa) {
    Resposta r;
    qsizetype bytes = 0;
    const auto longaDemais = [&] {
        abandona(QStringLiteral("O servidor SMTP %1 enviou uma resposta longa demais (%2): mais "
                                "de %3 linhas ou de %4 kB.")
                     .arg(host, etapa)
                     .arg(kMaxLinhasResposta)
                     .arg(kMaxBytesResposta / 1024));
    };
    aguarda(
        [&] {
            // A reply is complete at its line "ddd " (or a bare "ddd").
            while (true) {
                const qsizetype fim = m_entrada.indexOf('\n');
                // An unfinished line counts towards the limit without being added to the total, so
                // a line that never ends fails too.
                if (fim < 0) {
                    if (bytes + m_entrada.size() > kMaxBytesResposta)
                        longaDemais();
                    return false;
                }
                bytes += fim + 1;
                // Tested before the line is stored: exactly kMaxLinhasResposta lines are accepted,
                // and one more is refused.
                if (bytes > kMaxBytesResposta || r.linhas.size() >= kMaxLinhasResposta)
                    longaDemais();
                QString linha = QString::fromUtf8(m_entrada.left(fim)).trimmed();
                m_entrada.remove(0, fim + 1);
                emit status(QStringLiteral("< ") + resumo(linha));
                static const QRegularExpression formato(QStringLiteral("^(\\d{3})([ -]|$)"));
                const auto m = formato.match(linha);
                if (!m.hasMatch())
                    abandona(QStringLiteral("Resposta inválida do servidor SMTP (%1): %2")
                                 .arg(etapa, resumo(linha)));
                r.codigo = m.captured(1).toInt();
                r.linhas << linha;
                // "250-SIZE" announces more lines, while "250 OK" or a bare "250" ends the reply.
                if (m.captured(2) != QLatin1String("-"))
                    return true;
            }
        },
        etapa);
    return r;
}

// Adds the CRLF itself, so `linha` must hold none. `registro`, when given, is what the status
// shows in place of the line; autentica uses it to keep credentials out of the log.
ClienteSmtp::Resposta ClienteSmtp::comando(const QByteArray& linha, const QString& etapa,
                                           const QString& registro) {
    emit status(QStringLiteral("> ") + (registro.isEmpty() ? QString::fromUtf8(linha) : registro));
    m_socket->write(linha + "\r\n");
    return leResposta(etapa);
}

// Any of the listed codes passes; otherwise the server's own text goes into the exception.
void ClienteSmtp::exige(const Resposta& r, std::initializer_list<int> codigos,
                        const QString& etapa) {
    for (int c : codigos)
        if (r.codigo == c)
            return;
    throw ErroSmtp(QStringLiteral("O servidor SMTP recusou %1: %2").arg(etapa, r.texto()));
}

// May be called again: the earlier connection is dropped without a QUIT and its state cleared
// first, so that old extensions or certificate errors are not taken for the new server's.
void ClienteSmtp::conecta() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.reset();
    }
    m_entrada.clear();
    m_extensoes.clear();
    m_errosTls.clear();
    m_autenticou = false;
    m_cancelado = false;
    // Not restarted later: the total limit covers connecting, sending and leaving.
    m_relogioTotal.start();
    if (host.trimmed().isEmpty())
        throw ErroSmtp(QStringLiteral("O servidor SMTP da conta não foi informado."));
    if (porta < 1 || porta > 65535)
        throw ErroSmtp(QStringLiteral("A porta SMTP %1 não é válida.").arg(porta));

    m_socket = std::make_unique<QSslSocket>();
    // What waits unread between two steps stays bounded too.
    m_socket->setReadBufferSize(4 * kMaxBytesResposta);
    connect(m_socket.get(), &QSslSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState estado) {
                switch (estado) {
                case QAbstractSocket::HostLookupState:
                    emit status(QStringLiteral("Resolvendo o nome %1.").arg(host));
                    break;
                case QAbstractSocket::ConnectingState:
                    emit status(QStringLiteral("Conectando a %1:%2.").arg(host).arg(porta));
                    break;
                case QAbstractSocket::UnconnectedState:
                    emit status(QStringLiteral("Desconectado."));
                    break;
                default:
                    break;
                }
            });
    // Only once connected does the socket know the address it reached.
    connect(m_socket.get(), &QSslSocket::connected, this, [this] {
        emit status(
            QStringLiteral("Conectado a %1 (%2).").arg(host, m_socket->peerAddress().toString()));
    });
    // The errors are recorded and not ignored, so Qt ends the handshake and falhaSocket reports
    // them as the reason.
    connect(m_socket.get(), &QSslSocket::sslErrors, this, [this](const QList<QSslError>& erros) {
        for (const QSslError& e : erros) {
            m_errosTls << e.errorString();
            emit statusInfoTls(QStringLiteral("Erro de certificado: ") + e.errorString());
        }
    });

    const bool tls = manipuladorTls && usoTls != UsoTls::Nenhum;
    // Here the handshake precedes the greeting; with STARTTLS the greeting and the first EHLO
    // travel in clear.
    if (tls && usoTls == UsoTls::Implicito) {
        configuraTls();
        emit statusTls(QStringLiteral("Conexão TLS implícita com %1:%2.").arg(host).arg(porta));
        m_socket->connectToHostEncrypted(host, quint16(porta));
        aguarda([this] { return m_socket->isEncrypted(); }, QStringLiteral("negociação TLS"));
        relataTls();
    } else {
        m_socket->connectToHost(host, quint16(porta));
        aguarda([this] { return m_socket->state() == QAbstractSocket::ConnectedState; },
                QStringLiteral("conexão"));
    }
    exige(leResposta(QStringLiteral("saudação")), {220}, QStringLiteral("a conexão"));
    ehlo();
    // The extensions are asked for again, since those learnt before TLS no longer count and a
    // server may offer AUTH only on the encrypted channel.
    if (tls && usoTls == UsoTls::ExplicitoExigido) {
        iniciaTls();
        ehlo();
    }
    if (login && !usuario.isEmpty())
        autentica();
}

// A host name such as "CAIXA_01" fails the pattern because of its underscore, and the local
// address in brackets is sent instead.
void ClienteSmtp::ehlo() {
    QString nome = nomeLocal.isEmpty() ? QHostInfo::localHostName() : nomeLocal;
    static const QRegularExpression dominio(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    if (!dominio.match(nome).hasMatch())
        nome = QStringLiteral("[%1]").arg(m_socket->localAddress().toString());
    const Resposta r = comando("EHLO " + nome.toUtf8(), QStringLiteral("EHLO"));
    exige(r, {250}, QStringLiteral("o EHLO"));
    m_extensoes.clear();
    for (qsizetype i = 1; i < r.linhas.size(); ++i)
        m_extensoes << r.linhas[i].mid(4).trimmed();
}

// Needs the list filled by ehlo. If STARTTLS is not offered the session fails and never falls back
// to clear text.
void ClienteSmtp::iniciaTls() {
    bool oferece = false;
    for (const QString& e : m_extensoes)
        if (e.compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0)
            oferece = true;
    if (!oferece)
        throw ErroSmtp(QStringLiteral("O servidor SMTP %1 não oferece STARTTLS; o modo \"TLS\" "
                                      "exige o canal seguro e a mensagem não foi enviada.")
                           .arg(host));
    exige(comando("STARTTLS", QStringLiteral("STARTTLS")), {220}, QStringLiteral("o STARTTLS"));
    // Nothing may follow the "220" in clear: such bytes come from whoever sits
    // on the path, and read after the handshake they would pass for the
    // server's replies (RFC 3207).
    if (!m_entrada.isEmpty() || m_socket->bytesAvailable() > 0)
        abandona(QStringLiteral("O servidor SMTP %1 enviou dados sem proteção depois de aceitar "
                                "o STARTTLS; a conexão foi encerrada por segurança e a mensagem "
                                "não foi enviada.")
                     .arg(host));
    m_entrada.clear();
    configuraTls();
    emit statusTls(QStringLiteral("Iniciando TLS (STARTTLS) com %1.").arg(host));
    m_socket->startClientEncryption();
    aguarda([this] { return m_socket->isEncrypted(); }, QStringLiteral("negociação TLS"));
    relataTls();
}

// Must run before the handshake starts, as the socket takes its protocol, roots and expected name
// from here.
void ClienteSmtp::configuraTls() {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setProtocol(QSsl::TlsV1_2OrLater);
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!arquivoCaExtra.isEmpty()) {
        const auto extras = QSslCertificate::fromPath(arquivoCaExtra, QSsl::Pem);
        if (extras.isEmpty())
            throw ErroSmtp(QStringLiteral("O arquivo de autoridades certificadoras \"%1\" não "
                                          "pôde ser lido.")
                               .arg(arquivoCaExtra));
        // Setting the list replaces the system's roots: keep them too. Reading
        // the system's store costs more than a handshake, so once per program.
        static const QList<QSslCertificate> sistema = QSslConfiguration::systemCaCertificates();
        c.setCaCertificates(sistema + extras);
    }
    m_socket->setSslConfiguration(c);
    m_socket->setPeerVerifyName(host);
    emit statusInfoTls(QStringLiteral("Verificação do certificado contra as raízes confiáveis e "
                                      "o nome %1; TLS 1.2 ou superior.")
                           .arg(host));
}

void ClienteSmtp::relataTls() {
    const QSslCipher cifra = m_socket->sessionCipher();
    emit statusInfoTls(QStringLiteral("Protocolo %1, cifra %2 (%3 bits).")
                           .arg(cifra.protocolString(), cifra.name())
                           .arg(cifra.usedBits()));
    const QSslCertificate cert = m_socket->peerCertificate();
    emit statusInfoTls(
        QStringLiteral("Certificado do servidor: %1; emitido por: %2; válido até %3.")
            .arg(cert.subjectDisplayName(), cert.issuerDisplayName(),
                 cert.expiryDate().toUTC().toString(QStringLiteral("dd/MM/yyyy"))));
    emit statusTls(QStringLiteral("Canal TLS estabelecido."));
}

// Splitting on "=" as well as on spaces accepts both "AUTH LOGIN PLAIN" and the older
// "AUTH=LOGIN".
void ClienteSmtp::autentica() {
    bool temLogin = false;
    for (const QString& e : m_extensoes) {
        const QStringList p =
            e.split(QRegularExpression(QStringLiteral("[ =]")), Qt::SkipEmptyParts);
        if (!p.isEmpty() && p[0].compare(QLatin1String("AUTH"), Qt::CaseInsensitive) == 0)
            for (const QString& m : p.mid(1))
                if (m.compare(QLatin1String("LOGIN"), Qt::CaseInsensitive) == 0)
                    temLogin = true;
    }
    // Not an error: m_autenticou stays false and the server decides whether to take the message.
    if (!temLogin) {
        emit status(QStringLiteral("O servidor não oferece AUTH LOGIN; envio sem autenticação."));
        return;
    }
    const QString etapa = QStringLiteral("a autenticação");
    // The server asks for the user name and then the password with a 334 each, and 235 confirms
    // the login. Both go as Base64.
    exige(comando("AUTH LOGIN", QStringLiteral("AUTH")), {334}, etapa);
    exige(comando(usuario.toUtf8().toBase64(), QStringLiteral("AUTH"),
                  QStringLiteral("(nome de usuário)")),
          {334}, etapa);
    exige(comando(senha.toUtf8().toBase64(), QStringLiteral("AUTH"), QStringLiteral("(senha)")),
          {235}, etapa);
    m_autenticou = true;
}

// Needs a session opened by conecta. All addresses are checked before the first command, so an
// invalid one costs the server nothing.
void ClienteSmtp::envia(const EnvelopeSmtp& envelope) {
    if (!conectado())
        throw ErroSmtp(QStringLiteral("Não há conexão com o servidor SMTP."));
    // An address never carries a line break or brackets into a command.
    auto confere = [](const QString& endereco) {
        if (endereco.isEmpty() || temQuebraOuControle(endereco) ||
            endereco.contains(QLatin1Char('<')) || endereco.contains(QLatin1Char('>')) ||
            endereco.contains(QLatin1Char(' ')))
            throw ErroSmtp(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(endereco));
        return endereco.toUtf8();
    };
    if (envelope.destinatarios.isEmpty())
        throw ErroSmtp(QStringLiteral("A mensagem não tem destinatário."));
    const QByteArray de = confere(envelope.remetente);
    QList<QByteArray> para;
    for (const QString& d : envelope.destinatarios)
        para << confere(d);

    exige(comando("MAIL FROM:<" + de + ">", QStringLiteral("MAIL FROM")), {250},
          QStringLiteral("o remetente"));
    // 251 also accepts: the server will forward the message. One refused recipient stops the
    // sending before DATA, so nobody receives it.
    for (const QByteArray& d : para)
        exige(comando("RCPT TO:<" + d + ">", QStringLiteral("RCPT TO")), {250, 251},
              QStringLiteral("o destinatário ") + QString::fromUtf8(d));
    exige(comando("DATA", QStringLiteral("DATA")), {354}, QStringLiteral("o envio dos dados"));
    const QByteArray dados = preparaDados(envelope.dados);
    emit status(QStringLiteral("> (mensagem de %1 bytes)").arg(dados.size()));
    const qint64 total = dados.size();
    // Progress is what has left the socket's buffer: with 1,000,000 bytes in all and 250,000
    // waiting, 750,000 are reported. The min keeps the figure from going below zero.
    const auto progresso = connect(m_socket.get(), &QSslSocket::bytesWritten, this, [this, total] {
        emit dadosEnviados(total - std::min(total, m_socket->bytesToWrite()), total);
    });
    // Disconnects on failure too; otherwise the next message would also report progress against
    // this one's total.
    const auto fim = qScopeGuard([&] { disconnect(progresso); });
    m_socket->write(dados);
    // This single wait covers both writing out the message and the server's answer.
    exige(leResposta(QStringLiteral("fim dos dados")), {250}, QStringLiteral("a mensagem"));
}

void ClienteSmtp::desconecta() {
    if (!m_socket || m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    emit status(QStringLiteral("Desconectando de %1.").arg(host));
    if (conectado()) {
        // A server slow to answer QUIT holds the caller for at most five seconds; the usual limit
        // is restored afterwards.
        const int antes = tempoLimiteMs;
        tempoLimiteMs = std::min(tempoLimiteMs, 5000);
        try {
            comando("QUIT", QStringLiteral("QUIT"));
        } catch (const Erro&) {
            // Leaving anyway: the answer to QUIT changes nothing.
        }
        tempoLimiteMs = antes;
    }
    m_socket->abort();
}
