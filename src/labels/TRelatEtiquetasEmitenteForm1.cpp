/*
 * Prints one sheet of identical labels from the issuer's row. With no data set attached to the
 * report, a counter decides how many labels come out: it is reset before each production, and the
 * data callback fills the texts and asks for one more label until the sheet is full. The row is
 * read again for each label.
 */
#include "labels/TRelatEtiquetasEmitenteForm1.h"

#include "db/DataSet.h"
#include "labels/LayoutsEtiquetas.h"
#include "platform/relatorio/RelatorioEtiquetas.h"

TRelatEtiquetasEmitenteForm1* RelatEtiquetasEmitenteForm1 = nullptr;

TRelatEtiquetasEmitenteForm1::TRelatEtiquetasEmitenteForm1(db::DataSet* dados, QWidget* parent)
    : QWidget(parent), m_dados(dados) {
    using namespace etiquetas;
    setObjectName(QStringLiteral("RelatEtiquetasEmitenteForm1"));
    setWindowTitle(QStringLiteral("Relatório de Etiquetas   ///   Emitente"));
    QuickRep1 = new relatorio::RelatorioEtiquetas(this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->titulo = QStringLiteral("Relatório de Etiquetas dos Clientes");
    QuickRep1->layout = layoutEmitente();
    // The band QRSubDetail1: the texts size themselves to their content, each
    // within the line the client label gives it.
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRLabel1"), {kTopoLinha[0], kEsquerda, kLarguraLinha}));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRLabel2"), {kTopoLinha[1], kEsquerda, kLarguraLinha}));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRLabel3"), {kTopoLinha[2], kEsquerda, kLarguraLinha}));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRLabel4"), {kTopoLinha[3], kEsquerda, kLarguraCidade}));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRLabel5"), {kTopoLinha[3], kEsquerdaEstado, kLarguraEstado}));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRLabel6"), {kTopoLinha[4], kEsquerda, 0}, QStringLiteral("CEP:")));
    // Starts further right than on the client label, 9.26 against 7.14 mm, as the caption here
    // carries a colon.
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRLabel7"), {kTopoLinha[4], kEsquerdaCepEmitente, 0}));

    // Both callbacks are needed: without the reset, a second production would find the counter at
    // 31 and print nothing.
    QuickRep1->BeforePrint = [this] { QuickRep1BeforePrint(); };
    QuickRep1->NeedData = [this](bool& MoreData) { QuickRep1NeedData(MoreData); };
}

void TRelatEtiquetasEmitenteForm1::QuickRep1BeforePrint() {
    // Every production, also the preview's second one for printing, starts a
    // fresh sheet.
    ContadorEtiquetas = 1;
}

// Calls with the counter at 1 to 30 each yield a label and leave it at 31; the next call returns
// without touching MoreData, which ends the sheet as long as the report passes it in as false.
void TRelatEtiquetasEmitenteForm1::QuickRep1NeedData(bool& MoreData) {
    if (ContadorEtiquetas > kEtiquetasPorFolha)
        return;
    // The guarded pointer turns null if the data set is destroyed. In that case, or when it is
    // closed, the values are empty and the sheet still has its 30 labels, bearing only the "CEP:"
    // caption.
    auto valor = [this](const char* campo) {
        if (!m_dados || !m_dados->active())
            return QString();
        return m_dados->fieldByName(QLatin1String(campo)).asString();
    };
    QuickRep1->defineTexto(QStringLiteral("QRLabel1"), valor("Nome"));
    QuickRep1->defineTexto(QStringLiteral("QRLabel2"), valor("Endereco"));
    QuickRep1->defineTexto(QStringLiteral("QRLabel3"), valor("Bairro"));
    QuickRep1->defineTexto(QStringLiteral("QRLabel4"), valor("Cidade"));
    QuickRep1->defineTexto(QStringLiteral("QRLabel5"), valor("Estado"));
    QuickRep1->defineTexto(QStringLiteral("QRLabel7"), valor("Cep"));
    MoreData = true;
    ++ContadorEtiquetas;
}
