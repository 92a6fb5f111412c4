// Times e-mail sends to a loopback aiosmtpd server over STARTTLS with LOGIN:
//   bench_email [repeticoes=20] [mensagens=100]
// Prints medians: building a message with two 1 MB PDF attachments, sending it
// (connect, STARTTLS, login, send, quit), a run of small messages sent one
// after the other through one client, and the same run as F2 tests on one
// account window (log memo, message box answered).
#include "Ambiente.h"
#include "ServidorSmtp.h"

#include "data/MD.h"
#include "data/SenhaProtegida.h"
#include "email/EnvioSmtp.h"
#include "email/TCadEmailForm1.h"
#include "platform/mail/ClienteSmtp.h"
#include "platform/mail/MensagemMime.h"
#include "ui/Dialogos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>

namespace {

// Takes the vector by value, so sorting leaves the caller's samples in the order they were taken.
// With an even count it picks the upper of the two middle values: 20 samples give index 10, the
// eleventh smallest. An empty vector gives 0 instead of an out-of-range read.
double mediana(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Times each call of f apart and returns the samples in milliseconds. A count of zero or less
// never calls f and returns an empty vector, which mediana reports as 0.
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
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number becomes 0 through toInt, so that part of the benchmark then runs
    // no sends.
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
        // The fixed seed gives both attachments the same bytes on each run. fillRange writes whole
        // 32-bit words: 1048576 / 4 = 262144 words cover the uninitialized buffer exactly, so the
        // size must stay a multiple of 4.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(dados.data()), dados.size() / 4);
        QFile f(pasta.path() + nome);
        f.open(QIODevice::WriteOnly);
        f.write(dados);
        anexos << f.fileName();
    }

    ContaEmail conta;
    conta.usuario = "bench";
    // The account holds the protected form, while the server was given the plain text; both must
    // come from the same password for LOGIN to succeed.
    conta.senha = senhaprotegida::protege("senha-bench");
    conta.email = "loja@ravelo.com.br";
    conta.smtp = "127.0.0.1";
    conta.portaSmtp = QString::number(srv.porta());
    conta.autenticacao = "TLS";

    MensagemEmail grande = mensagemDeTeste(conta.email);
    grande.para = {"cliente@exemplo.com.br"};
    // The blind copy adds a second recipient, but the total expected at the end still counts this
    // message once per send.
    grande.copiaOculta = {"copia@exemplo.com.br"};
    grande.anexos = anexos;

    ClienteSmtp cliente;
    const auto montagem = mede(repeticoes, [&] { mime::monta(grande); });
    const auto envioGrande = mede(repeticoes, [&] { enviaPorSmtp(cliente, conta, grande); });
    const MensagemEmail pequena = mensagemDeTeste(conta.email);
    // Measures the whole run of small messages, loop overhead included, beside the per-message
    // samples that mede returns.
    QElapsedTimer total;
    total.start();
    const auto seguidas = mede(mensagens, [&] { enviaPorSmtp(cliente, conta, pequena); });
    const double totalMs = total.nsecsElapsed() / 1e6;
    // The account window's F2, on one window.
    amb.abreMD();
    MD->TbCadEmail.open();
    MD->TbCadEmail.append();
    // The first element spells out std::pair so the type of the list can be deduced; the other
    // braces then convert to that pair.
    for (auto [campo, valor] : {std::pair{"Usuario", conta.usuario},
                                {"Senha", conta.senha},
                                {"Email", conta.email},
                                {"SMTP", conta.smtp},
                                {"PortaSMTP", conta.portaSmtp},
                                {"Autenticacao", conta.autenticacao}})
        MD->TbCadEmail.fieldByName(QString::fromLatin1(campo)).setString(valor);
    MD->TbCadEmail.post();
    QMdiArea area;
    // Registers a pointer to a local object, so it must be cleared before main returns and area is
    // destroyed.
    defineAreaPrincipal(&area);
    area.resize(1000, 700);
    area.show();
    int sucessos = 0;
    // Answers true at once, so a run does not wait for a user. The comparison adds 1 only when the
    // text matches exactly; a changed success message would bring the count to 0 without changing
    // the exit status.
    dialogos::substitui([&](const QString&, const QString& texto) {
        sucessos += texto == QStringLiteral("Teste realizado com sucesso!");
        return true;
    });
    TCadEmailForm1* janela = TCadEmailForm1::abre();
    janela->janela()->showNormal();
    const auto f2 = mede(mensagens, [&] { janela->Testar1->trigger(); });
    // Closed while the replacement is still installed, so a message shown through it on closing is
    // answered too.
    janela->fecha();
    dialogos::restaura();
    defineAreaPrincipal(nullptr);
    const int recebidas = srv.mensagens().size();

    out << "MIME com dois anexos de 1 MB (mediana de " << repeticoes
        << "): " << QString::number(mediana(montagem), 'f', 1) << " ms\n";
    out << "envio STARTTLS+LOGIN com dois anexos de 1 MB (mediana de " << repeticoes
        << "): " << QString::number(mediana(envioGrande), 'f', 1) << " ms\n";
    out << mensagens << " mensagens seguidas no mesmo cliente: mediana "
        << QString::number(mediana(seguidas), 'f', 1) << " ms, total "
        << QString::number(totalMs / 1000.0, 'f', 2) << " s\n";
    out << mensagens << " testes F2 seguidos na mesma janela de contas: mediana "
        << QString::number(mediana(f2), 'f', 1) << " ms (" << sucessos << " com sucesso)\n";
    out << "mensagens recebidas pelo servidor: " << recebidas << " de "
        << repeticoes + 2 * mensagens << "\n";
    // With the defaults, 20 large messages plus 100 direct and 100 F2 sends make 220; another
    // count gives exit status 1.
    return recebidas == repeticoes + 2 * mensagens ? 0 : 1;
}
