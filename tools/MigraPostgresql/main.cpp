// ravelo-migra-postgresql: moves the permanent database from its file to a
// PostgreSQL server, whose database must be empty. The connection string
// comes from the command line or from the setting Dados/Servidor.
#include "CopiaParaPostgresql.h"

#include "Erro.h"
#include "data/Configuracao.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() > 2 || args.first().startsWith(u'-')) {
        erros << "Uso: ravelo-migra-postgresql ARQUIVO.sqlite [CONEXAO]\n"
                 "Copia o banco do arquivo para o banco vazio de um servidor PostgreSQL.\n"
                 "CONEXAO é uma conexão da libpq (\"host=servidor dbname=ravelo user=loja\");\n"
                 "sem ela vale a configuração Dados/Servidor. A senha fica em ~/.pgpass.\n";
        return 2;
    }
    QString conexao = args.value(1);
    try {
        if (conexao.isEmpty())
            conexao = QSettings(configuracao::arquivo(), QSettings::IniFormat)
                          .value(QStringLiteral("Dados/Servidor"))
                          .toString();
        if (conexao.trimmed().isEmpty()) {
            erros << "ravelo-migra-postgresql: falta a conexão com o servidor (argumento ou "
                     "Dados/Servidor nas configurações).\n";
            return 2;
        }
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
