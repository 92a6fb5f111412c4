// Loads a state's postal-code table from a CSV file:
//   importa-cep <UF> <arquivo.csv>
// The database folder is the one the application's settings name.
#include "Erro.h"
#include "data/Configuracao.h"
#include "data/ImportacaoCep.h"
#include "data/MD.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "uso: importa-cep <UF> <arquivo.csv>\n"
               "  O arquivo tem uma linha por CEP: cep;logradouro;bairro;cidade\n";
        return 2;
    }
    try {
        abreBancoRavelo();
        const int n = importaCep(args[1].toUpper(), args[2]);
        out << "Cep_" << args[1].toUpper() << ": " << n << " CEPs importados em "
            << configuracao::pastaBanco() << "\n";
        return 0;
    } catch (const Erro& e) {
        err << e.mensagem() << "\n";
        return 1;
    }
}
