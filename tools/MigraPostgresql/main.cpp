// ravelo-migra-postgresql: moves the permanent database from its file to a
// PostgreSQL server, whose database must be empty. The connection string
// comes from the command line or from the setting Dados/Servidor.
// ravelo-migra-postgresql --guarda-senha: reads the server's password from
// standard input and keeps it, protected, in Dados/SenhaServidor.
#include "CopiaParaPostgresql.h"

#include "Erro.h"
#include "data/Configuracao.h"
#include "data/SenhaProtegida.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>
#include <termios.h>
#include <unistd.h>

namespace {

// One line of standard input, not echoed when it is a terminal.
QString leSenha() {
    termios antes{};
    // Both tests must pass before the terminal is touched: with input piped or redirected there is
    // no echo to turn off, so the prompt is skipped and the line is just read.
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
        QTextStream(stderr) << "Senha do servidor: " << Qt::flush;
        // The flag is cleared on a copy, so `antes` still holds the settings to put back after the
        // read.
        termios sem = antes;
        sem.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sem);
    }
    // readLine drops the line end; at end of input it gives an empty string, which main refuses.
    const QString senha = QTextStream(stdin).readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        // The Enter that ended the password was not echoed either, so the line break is written
        // here.
        QTextStream(stderr) << '\n';
    }
    return senha;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    const QStringList args = app.arguments().mid(1);
    // The whole list is compared, so the option counts only when it stands alone; followed by
    // another argument it falls to the usage check, because it starts with '-'.
    if (args == QStringList{QStringLiteral("--guarda-senha")}) {
        try {
            const QString senha = leSenha();
            if (senha.isEmpty()) {
                erros << "ravelo-migra-postgresql: senha vazia; nada foi gravado.\n";
                return 2;
            }
            configuracao::grava(QStringLiteral("Dados/SenhaServidor"),
                                senhaprotegida::protege(senha));
            saida << "Senha guardada em Dados/SenhaServidor (" << configuracao::arquivo() << ").\n";
            return 0;
        } catch (const Erro& e) {
            erros << "ravelo-migra-postgresql: " << e.mensagem() << '\n';
            return 1;
        }
    }
    if (args.isEmpty() || args.size() > 2 || args.first().startsWith(u'-')) {
        erros << "Uso: ravelo-migra-postgresql ARQUIVO.sqlite [CONEXAO]\n"
                 "     ravelo-migra-postgresql --guarda-senha < senha\n"
                 "Copia o banco do arquivo para o banco vazio de um servidor PostgreSQL.\n"
                 "CONEXAO é uma conexão da libpq (\"host=servidor dbname=ravelo user=loja\");\n"
                 "sem ela vale a configuração Dados/Servidor. A senha fica em ~/.pgpass ou,\n"
                 "com --guarda-senha, protegida em Dados/SenhaServidor.\n";
        return 2;
    }
    // value(1) is empty when there is no second argument, so an absent connection and an empty one
    // both fall back to the setting.
    QString conexao = args.value(1);
    try {
        if (conexao.isEmpty())
            conexao = QSettings(configuracao::arquivo(), QSettings::IniFormat)
                          .value(QStringLiteral("Dados/Servidor"))
                          .toString();
        // An argument of blanks only does not fall back to the setting, since it is not empty
        // above; it is refused here.
        if (conexao.trimmed().isEmpty()) {
            erros << "ravelo-migra-postgresql: falta a conexão com o servidor (argumento ou "
                     "Dados/Servidor nas configurações).\n";
            return 2;
        }
        // The counts are printed only after the copy has returned, so a failed copy lists no
        // tables. Exit codes are 0 for success, 1 for an Erro and 2 for missing or wrong input.
        const auto contagens = migrapostgresql::copiaParaPostgresql(args.first(), conexao);
        qint64 total = 0;
        for (const auto& c : contagens) {
            saida << c.tabela << ": " << c.linhas << " linhas\n";
            total += c.linhas;
        }
        saida << "Copiadas " << total << " linhas de " << contagens.size() << " tabelas.\n";
        return 0;
    } catch (const Erro& e) {
        erros << "ravelo-migra-postgresql: " << e.mensagem() << '\n';
        return 1;
    }
}
