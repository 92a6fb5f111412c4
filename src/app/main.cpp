#include "AlocadorPdf.h"
#include "Erro.h"
#include "app/MedicaoInicio.h"
#include "app/Modulos.h"
#include "data/MD.h"
#include "data/SenhaProtegida.h"
#include "shell/PreparacaoInicial.h"
#include "shell/TMenuPrincipalForm1.h"
#include "shell/TTelaInicioForm1.h"
#include "ui/Aplicacao.h"
#include "ui/Dialogos.h"

#include <QLocale>
#include <QTimer>

namespace {

// RAVELO_CAPTURA=<file.png>: saves a picture of the main window once it is on
// screen and ends the program (documentation screenshots).
void agendaCaptura(QWidget* janela) {
    const QString arquivo = qEnvironmentVariable("RAVELO_CAPTURA");
    if (arquivo.isEmpty())
        return;
    QTimer::singleShot(1500, janela, [janela, arquivo] {
        const bool ok = janela->grab().save(arquivo);
        QCoreApplication::exit(ok ? 0 : 3);
    });
}

} // namespace

int main(int argc, char** argv) {
    // Labels and reports are written as PDF in this process.
    preparaAlocadorParaPdf();
    // Numbers and dates in the firm's format (decimal comma, dd/MM/yyyy).
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Aplicacao app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ravelo"));
    // The desktop entry the package installs (window grouping, its icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("ravelo"));

    // The server's password, when kept in the settings, is read with the user's key.
    defineRevelaSenhaBanco(senhaprotegida::revela);

    TelaInicioForm1 = new TTelaInicioForm1;
    TelaInicioForm1->mostraJa();

    // A new user's data root starts from the installed files (default menu,
    // sample postal codes, companion programs). A failure here surfaces in the
    // steps that follow (menu error, fetch of a missing program, database error).
    try {
        for (const QString& linha : preparaRaizDados(origemInstalada()))
            qInfo("%s", qUtf8Printable(linha));
    } catch (const Erro& e) {
        qWarning("%s", qUtf8Printable(e.mensagem()));
    }

    std::unique_ptr<TMenuPrincipalForm1> principal;
    std::unique_ptr<TMD> md;
    try {
        registraModulos();
        principal = std::make_unique<TMenuPrincipalForm1>();
        ligaJanelaPrincipal(*principal);
        md = std::make_unique<TMD>();
    } catch (const Erro& e) {
        delete TelaInicioForm1;
        dialogos::erro(e.mensagem());
        return 1;
    } catch (const std::exception& e) {
        delete TelaInicioForm1;
        dialogos::erro(QString::fromLocal8Bit(e.what()));
        return 1;
    }

    delete TelaInicioForm1;
    TelaInicioForm1 = nullptr;

    principal->show();
    agendaCaptura(principal.get());
    medeInicioAtePrimeiraPintura(principal.get());
    const int resultado = app.exec();
    // The windows go before the data module they work on.
    principal.reset();
    md.reset();
    return resultado;
}
