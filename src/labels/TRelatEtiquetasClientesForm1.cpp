/*
 * Lays out the client labels and fills them from MD->Query1. The name is bound to its field, while
 * the address texts are placed empty and set again before each label from the address lookup. That
 * lookup keeps its stored addresses for one production and is reset at the start of the next.
 */
#include "labels/TRelatEtiquetasClientesForm1.h"

#include "data/MD.h"
#include "labels/LayoutsEtiquetas.h"
#include "platform/relatorio/RelatorioEtiquetas.h"

TRelatEtiquetasClientesForm1* RelatEtiquetasClientesForm1 = nullptr;

TRelatEtiquetasClientesForm1::TRelatEtiquetasClientesForm1(QWidget* parent) : QWidget(parent) {
    using namespace etiquetas;
    setObjectName(QStringLiteral("RelatEtiquetasClientesForm1"));
    setWindowTitle(QStringLiteral("Relatório de Etiquetas /// Clientes"));
    QuickRep1 = new relatorio::RelatorioEtiquetas(this);
    QuickRep1->setObjectName(QStringLiteral("QuickRep1"));
    QuickRep1->titulo = QStringLiteral("Relatório de Etiquetas dos Clientes");
    QuickRep1->layout = layoutClientes();
    QuickRep1->setDataSet(&MD->Query1);
    // The band QRSubDetail1.
    QuickRep1->adicionaTexto(relatorio::TextoBanda::doCampo(
        QStringLiteral("QRDBText1"), {kTopoLinha[0], kEsquerda, kLarguraLinha},
        QStringLiteral("Nome")));
    // The address lines are set for each label: the client row's own columns,
    // or its first stored address when those are empty (EnderecosEtiquetas).
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRDBText2"), {kTopoLinha[1], kEsquerda, kLarguraLinha}));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRDBText3"), {kTopoLinha[2], kEsquerda, kLarguraLinha}));
    // City and state share the fourth line: the city ends at 0.79 + 55.56 = 56.35 mm, and the
    // state runs from 58.21 to 63.50, inside the 63.76 mm label.
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRDBText4"), {kTopoLinha[3], kEsquerda, kLarguraCidade}));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRDBText5"), {kTopoLinha[3], kEsquerdaEstado, kLarguraEstado}));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRLabel1"), {kTopoLinha[4], kEsquerda, 0}, QStringLiteral("CEP")));
    QuickRep1->adicionaTexto(relatorio::TextoBanda::rotulo(
        QStringLiteral("QRDBText6"), {kTopoLinha[4], kEsquerdaCepCliente, 0}));

    // Makes each production read the stored addresses again, so a change made since the last one
    // shows up.
    QuickRep1->BeforePrint = [this] { m_enderecos.esquece(); };
    QuickRep1->AntesDaEtiqueta = [this] { QRSubDetail1BeforePrint(); };
}

// Relies on MD->Query1 standing on the row of the label about to be printed. The names used here
// must match those given to the texts in the constructor. Every text is set each time, blank
// values included, so nothing stays from the previous client.
void TRelatEtiquetasClientesForm1::QRSubDetail1BeforePrint() {
    const EnderecoEtiqueta e = m_enderecos.para(MD->Query1);
    QuickRep1->defineTexto(QStringLiteral("QRDBText2"), e.endereco);
    QuickRep1->defineTexto(QStringLiteral("QRDBText3"), e.bairro);
    QuickRep1->defineTexto(QStringLiteral("QRDBText4"), e.cidade);
    QuickRep1->defineTexto(QStringLiteral("QRDBText5"), e.estado);
    QuickRep1->defineTexto(QStringLiteral("QRDBText6"), e.cep);
}
