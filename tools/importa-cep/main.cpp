// Loads a state's postal-code table from a CSV file:
//   importa-cep [--se-faltar] <UF> <arquivo.csv>
// --se-faltar leaves a state that already has a table alone (set-up scripts).
// The database folder is the one the application's settings name.
#include "Erro.h"
#include "data/Configuracao.h"
#include "data/ImportacaoCep.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Dialeto.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QStringList args = app.arguments();
    const bool seFaltar = args.removeAll(QStringLiteral("--se-faltar")) > 0;
    if (args.size() != 3) {
        err << "uso: importa-cep [--se-faltar] <UF> <arquivo.csv>\n"
               "  O arquivo tem uma linha por CEP: cep;logradouro;bairro;cidade\n";
        return 2;
    }
    try {
        abreBancoRavelo();
        // Damaged pages go unnoticed at open; a tool that rewrites a whole
        // table checks the file first instead of writing into a damaged one.
        db::Dialeto::of(kAliasRavelo).checkWholeFile(kAliasRavelo);
        if (seFaltar &&
            db::Connection::tableExists(kAliasRavelo, QStringLiteral("Cep_") + args[1].toUpper())) {
            out << "Cep_" << args[1].toUpper() << " já existe em " << configuracao::pastaBanco()
                << "\n";
            return 0;
        }
        const int n = importaCep(args[1].toUpper(), args[2]);
        out << "Cep_" << args[1].toUpper() << ": " << n << " CEPs importados em "
            << configuracao::pastaBanco() << "\n";
        return 0;
    } catch (const Erro& e) {
        err << e.mensagem() << "\n";
        return 1;
    }
}
