// Times e-mail sends to a loopback aiosmtpd server over STARTTLS with LOGIN:
//   bench_email [repeticoes=20] [mensagens=100]
// Prints medians: building a message with two 1 MB PDF attachments, sending it
// (connect, STARTTLS, login, send, quit), and a run of small messages sent one
// after the other through one client, as one send window does.
#include "Ambiente.h"
#include "ServidorSmtp.h"

#include "data/SenhaProtegida.h"
#include "email/EnvioSmtp.h"
#include "platform/mail/ClienteSmtp.h"
#include "platform/mail/MensagemMime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

double mediana(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

QVector<double> mede(int vezes, const std::function<void()>& f) {
    QVector<double> ms;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms << t.nsecsElapsed() / 1e6;
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int repeticoes = argc > 1 ? QString(argv[1]).toInt() : 20;
    const int mensagens = argc > 2 ? QString(argv[2]).toInt() : 100;
    QTextStream out(stdout);

    Ambiente amb;
    amb.define("Email/CaExtra", ServidorSmtp::arquivoCa());
    ServidorSmtp srv({"starttls", "servidor", "LOGIN", "bench", "senha-bench", {}});

    QTemporaryDir pasta;
    QStringList anexos;
    for (const char* nome : {"/Orcamento_1.pdf", "/OrcamentoComplemento_1.pdf"}) {
        QByteArray dados(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(dados.data()), dados.size() / 4);
        QFile f(pasta.path() + nome);
        f.open(QIODevice::WriteOnly);
        f.write(dados);
        anexos << f.fileName();
    }

    ContaEmail conta;
    conta.usuario = "bench";
    conta.senha = senhaprotegida::protege("senha-bench");
    conta.email = "loja@ravelo.com.br";
    conta.smtp = "127.0.0.1";
    conta.portaSmtp = QString::number(srv.porta());
    conta.autenticacao = "TLS";

    MensagemEmail grande = mensagemDeTeste(conta.email);
    grande.para = {"cliente@exemplo.com.br"};
    grande.copiaOculta = {"copia@exemplo.com.br"};
    grande.anexos = anexos;

    ClienteSmtp cliente;
    const auto montagem = mede(repeticoes, [&] { mime::monta(grande); });
    const auto envioGrande = mede(repeticoes, [&] { enviaPorSmtp(cliente, conta, grande); });
    const MensagemEmail pequena = mensagemDeTeste(conta.email);
    QElapsedTimer total;
    total.start();
    const auto seguidas = mede(mensagens, [&] { enviaPorSmtp(cliente, conta, pequena); });
    const double totalMs = total.nsecsElapsed() / 1e6;
    const int recebidas = srv.mensagens().size();

    out << "MIME com dois anexos de 1 MB (mediana de " << repeticoes
        << "): " << QString::number(mediana(montagem), 'f', 1) << " ms\n";
    out << "envio STARTTLS+LOGIN com dois anexos de 1 MB (mediana de " << repeticoes
        << "): " << QString::number(mediana(envioGrande), 'f', 1) << " ms\n";
    out << mensagens << " mensagens seguidas no mesmo cliente: mediana "
        << QString::number(mediana(seguidas), 'f', 1) << " ms, total "
        << QString::number(totalMs / 1000.0, 'f', 2) << " s\n";
    out << "mensagens recebidas pelo servidor: " << recebidas << " de " << repeticoes + mensagens
        << "\n";
    return recebidas == repeticoes + mensagens ? 0 : 1;
}
