// Prepares the data root the application's settings name from a build or an
// installation, the same step the application takes at every start:
//   prepara-ravelo <pasta de dados> [<pasta dos programas>]
// The data folder holds menu/Configuracoes.txt and cep/Cep_<UF>.csv; the
// programs folder the companion programs (OrcamentoRavelo, BackupRavelo).
#include "Erro.h"
#include "shell/PreparacaoInicial.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3 || args[1].startsWith(QLatin1Char('-'))) {
        err << "uso: prepara-ravelo <pasta de dados> [<pasta dos programas>]\n"
               "  A pasta de dados tem menu/Configuracoes.txt e cep/Cep_<UF>.csv.\n";
        return 2;
    }
    for (const QString& pasta : args.mid(1))
        if (!QDir(pasta).exists()) {
            err << "Pasta inexistente: " << pasta << "\n";
            return 2;
        }
    try {
        const QStringList feitos =
            preparaRaizDados({QDir(args[1]).absolutePath(),
                              args.size() > 2 ? QDir(args[2]).absolutePath() : QString()});
        for (const QString& linha : feitos)
            out << linha << "\n";
        if (feitos.isEmpty())
            out << "Nada a fazer: a pasta de dados já está preparada.\n";
        return 0;
    } catch (const Erro& e) {
        err << e.mensagem() << "\n";
        return 1;
    }
}
