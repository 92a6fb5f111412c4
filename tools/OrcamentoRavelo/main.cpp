// Report generator: turns the quote described in the data root's
// TMP/Relatorio.ini and TMP/Servicos.tmp into the quote PDF and, when asked
// for, the complement PDF. No arguments. Exits 0 on success; on any failure
// exits 1 with a one-line reason on standard error and leaves no partial PDF.
#include "DescricaoOrcamento.h"
#include "DocumentoPdf.h"

#include "AlocadorPdf.h"
#include "Erro.h"
#include "data/Caminhos.h"
#include "data/Configuracao.h"
#include "data/GravacaoAtomica.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Query.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The quote's date lives in the database, not in the description; a
// document without it is still a document.
QDate dataDoOrcamento(int numero) {
    if (configuracao::servidorBanco().isEmpty() &&
        !QFileInfo::exists(db::Connection::databaseFile(configuracao::pastaBanco())))
        return {};
    try {
        abreBancoRavelo();
        db::Query q;
        q.setSql({QStringLiteral("SELECT * FROM Orcamento WHERE (NumeroOrc) = :Par0")});
        q.setPar0(numero);
        q.open();
        const QDate data =
            q.isEmpty() ? QDate() : q.fieldByName(QStringLiteral("DataOrc")).asDate();
        q.close();
        return data;
    } catch (const Erro&) {
        return {};
    }
}

} // namespace

int main(int argc, char** argv) {
    // zlib takes and frees some 256 KiB of state for every stream libharu
    // compresses; kept on the heap it is reused, not faulted in each time.
    preparaAlocadorParaPdf();
    // Standard error carries the one-line reason of a failure and nothing else.
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& msg) {
        if (tipo == QtFatalMsg)
            QTextStream(stderr) << "OrcamentoRavelo: " << msg.simplified() << "\n";
    });
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    try {
        DescricaoOrcamento d = leDescricao(caminhos::relatorioIni(), caminhos::servicosTmp());
        d.data = dataDoOrcamento(d.numero);
        const QByteArray bytes = pdfOrcamento(d);
        const QByteArray bytesComplemento = d.geraComplemento ? pdfComplemento(d) : QByteArray();
        // Through the checked helper: never through a link, and the old file
        // stays unless the new one is whole on the disk. The quote PDF is what
        // the application waits for: it comes last.
        if (d.geraComplemento)
            gravaArquivoAtomico(d.caminhoComplemento, bytesComplemento);
        gravaArquivoAtomico(d.caminhoPdf, bytes);
        return 0;
    } catch (const Erro& e) {
        err << "OrcamentoRavelo: " << e.mensagem().simplified() << "\n";
    } catch (const std::exception& e) {
        err << "OrcamentoRavelo: " << QString::fromLocal8Bit(e.what()).simplified() << "\n";
    }
    return 1;
}
