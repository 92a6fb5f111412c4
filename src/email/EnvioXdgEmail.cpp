/*
 * Hands a message to the desktop's mail program by running xdg-email, or the program set in its
 * place, as a child process. argumentos checks the addresses and builds the command line; envia
 * starts the program and waits in a local event loop until it ends, fails or the time limit
 * passes. A program that did not start raises Erro, one still running counts as having taken the
 * message, and for one that ended the exit status decides.
 */
#include "email/EnvioXdgEmail.h"

#include "Erro.h"
#include "email/ConfiguracaoEmail.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace envioxdgemail {

QStringList argumentos(const QStringList& para, const QString& assunto, const QString& corpo,
                       const QStringList& anexos) {
    QStringList a{QStringLiteral("--utf8"), QStringLiteral("--subject"), assunto,
                  QStringLiteral("--body"), corpo};
    // A relative path is resolved against this process's current folder, so the argument does not
    // depend on the folder the mail program works in.
    for (const QString& anexo : anexos)
        a << QStringLiteral("--attach") << QFileInfo(anexo).absoluteFilePath();
    for (const QString& endereco : para) {
        // An address is never read as an option or as more than one address.
        bool valido = endereco.contains(QLatin1Char('@')) && !endereco.startsWith(QLatin1Char('-'));
        for (QChar c : endereco)
            if (c.unicode() <= 0x20 || c == QLatin1Char('?') || c == QLatin1Char('&') ||
                c == QLatin1Char('<') || c == QLatin1Char('>'))
                valido = false;
        if (!valido)
            throw Erro(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(endereco));
        a << endereco;
    }
    return a;
}

void envia(const QStringList& para, const QString& assunto, const QString& corpo,
           const QStringList& anexos) {
    if (para.isEmpty())
        throw Erro(QStringLiteral("A mensagem não tem destinatário."));
    // Built before the process object exists, so a refused address leaves nothing to release.
    const QStringList args = argumentos(para, assunto, corpo, anexos);
    const QString programa = configuracaoemail::programaXdgEmail();
    // Parented to the application: a mail program that stays in the
    // foreground past the limit keeps running after the window closes.
    auto* processo = new QProcess(QCoreApplication::instance());
    processo->setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop laco;
    QObject::connect(processo, &QProcess::finished, &laco, &QEventLoop::quit);
    QObject::connect(processo, &QProcess::errorOccurred, &laco, &QEventLoop::quit);
    // The loop is the timer's context, so a timer still pending when this function returns is
    // dropped with it.
    QTimer::singleShot(configuracaoemail::tempoLimiteMs(), &laco, &QEventLoop::quit);
    processo->start(programa, args);
    // A start that fails at once may signal the error before the loop runs; that quit would be
    // lost and the wait would last the whole limit, hence the test. During the wait windows still
    // repaint, but clicks and keys are held back.
    if (processo->state() != QProcess::NotRunning)
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    // Tested first, because a program that never started has no exit code to judge.
    if (processo->error() == QProcess::FailedToStart) {
        processo->deleteLater();
        throw Erro(QStringLiteral("O programa \"%1\" não foi encontrado: instale o pacote "
                                  "xdg-utils para enviar pelo programa de e-mail da área de "
                                  "trabalho.")
                       .arg(programa));
    }
    // Only this path ties the deletion to the end of the process; the others release it themselves
    // after reading what they need.
    if (processo->state() != QProcess::NotRunning) {
        // Still running: the mail program holds the message now.
        QObject::connect(processo, &QProcess::finished, processo, &QObject::deleteLater);
        return;
    }
    // With the channels merged, this holds the program's error output too, and it is quoted in the
    // message below.
    const QString saida = QString::fromLocal8Bit(processo->readAll()).trimmed();
    const int codigo = processo->exitCode();
    const bool normal = processo->exitStatus() == QProcess::NormalExit;
    processo->deleteLater();
    // A program that crashed is a failure whatever its exit code says.
    if (!normal || codigo != 0)
        throw Erro(QStringLiteral("O programa de e-mail da área de trabalho não recebeu a "
                                  "mensagem (xdg-email terminou com o código %1)%2")
                       .arg(codigo)
                       .arg(saida.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + saida));
}

} // namespace envioxdgemail
